#include "platform/ChunkedText.h"
#include "platform/FileSystem.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace libraxis::platform {
namespace {

constexpr std::size_t kLimit = 64 * 1024 * 1024;

// Pieces taken one after another, each dropped whole, make up the file;
// every piece but the last ends after a line feed, and the line feeds
// dropped are those of the pieces before.
std::string readInPieces(const std::string& path, std::size_t pieceSize, std::size_t limit = kLimit)
{
    FileReadStream file;
    EXPECT_EQ(file.open(path, limit), 0) << path;
    ChunkedText text(file, pieceSize);
    std::string whole;
    std::size_t lineFeeds = 0;
    while (text.readMore(text.text().size())) {
        EXPECT_EQ(text.lineFeedsDropped(), lineFeeds);
        const std::string_view piece = text.text();
        EXPECT_FALSE(piece.empty());
        whole += piece;
        lineFeeds += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
        if (!text.atEnd()) {
            EXPECT_EQ(piece.back(), '\n') << "piece " << whole.size() << " of " << path;
        }
    }
    EXPECT_TRUE(text.atEnd());
    EXPECT_EQ(text.error(), 0);
    return whole;
}

TEST(ChunkedTextTest, PiecesOfAnySizeMakeUpTheFile)
{
    test::TempDir dir;
    std::string large(5 * 1024 * 1024 + 3, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 + i / 4096); // a line feed now and then, at no fixed distance
    const struct {
        const char* name;
        std::string content;
    } files[] = {
        {"empty", ""},
        {"no line feed", "one line and no end"},
        {"line feeds only", "\n\n\n"},
        {"last line open", "first\nsecond\nthird"},
        {"a line longer than every piece", "a\n" + std::string(300000, 'x') + "\nb\n"},
        {"large", large},
    };
    for (const auto& f : files) {
        test::writeFile(dir / f.name, f.content);
        for (const std::size_t pieceSize : {std::size_t(1), std::size_t(3), std::size_t(4096), ChunkedText::defaultPieceSize}) {
            SCOPED_TRACE(std::string(f.name) + ", pieces of " + std::to_string(pieceSize));
            EXPECT_TRUE(readInPieces(dir / f.name, pieceSize) == f.content);
        }
    }
    // /proc reports a size of 0 for files that are not empty.
    std::string kallsyms;
    ASSERT_EQ(readWholeFile("/proc/kallsyms", kallsyms, kLimit), 0);
    EXPECT_TRUE(readInPieces("/proc/kallsyms", 4096) == kallsyms);
}

TEST(ChunkedTextTest, TheKeptTextStartsTheNextPiece)
{
    test::TempDir dir;
    test::writeFile(dir / "lines", "one\ntwo\nthree\nfour\n");
    FileReadStream file;
    ASSERT_EQ(file.open(dir / "lines", kLimit), 0);
    ChunkedText text(file, 5);
    ASSERT_TRUE(text.readMore(0));
    EXPECT_EQ(text.text(), "one\n");
    ASSERT_TRUE(text.readMore(2)); // a reader inside "one" wants more of it
    EXPECT_EQ(text.text(), "e\ntwo\n");
    EXPECT_EQ(text.lineFeedsDropped(), 0u);
    ASSERT_TRUE(text.readMore(2)); // a piece ends after the last line feed read
    EXPECT_EQ(text.text(), "two\nthree\nfour\n");
    EXPECT_EQ(text.lineFeedsDropped(), 1u);
    EXPECT_FALSE(text.readMore(4));
    EXPECT_TRUE(text.atEnd());
    EXPECT_EQ(text.text(), "three\nfour\n") << "nothing is lost at the end";
    EXPECT_EQ(text.lineFeedsDropped(), 2u);

    ChunkedText inMemory(std::string_view("one\ntwo\n"));
    EXPECT_TRUE(inMemory.atEnd());
    EXPECT_EQ(inMemory.text(), "one\ntwo\n");
    EXPECT_FALSE(inMemory.readMore(4));
    EXPECT_EQ(inMemory.text(), "two\n");
    EXPECT_EQ(inMemory.lineFeedsDropped(), 1u);
}

// A file that grows past the limit while it is read (as /proc files, whose
// size is reported as 0, seem to) ends the text with EFBIG.
TEST(ChunkedTextTest, AFileGrowingPastTheLimitEndsWithAnError)
{
    test::TempDir dir;
    test::writeFile(dir / "big", std::string(10000, 'x'));
    FileReadStream refused;
    EXPECT_EQ(refused.open(dir / "big", 9999), EFBIG);
    EXPECT_EQ(refused.open(dir / "missing", kLimit), ENOENT);

    FileReadStream file;
    ASSERT_EQ(file.open("/proc/kallsyms", 1000), 0);
    ChunkedText text(file, 256);
    while (text.readMore(text.text().size())) {
    }
    EXPECT_TRUE(text.atEnd());
    EXPECT_EQ(text.error(), EFBIG);
    EXPECT_EQ(file.read(nullptr, 0), -1) << "every later read fails too";
}

} // namespace
} // namespace libraxis::platform
