/*
 * Checks the way from a document file to the words that are indexed. A file's extension gives its
 * kind, the reader for that kind hands over the text page by page, and the splitter turns each
 * page into lower-case keys with their offset and length. The helpers at the top collect those
 * words into vectors, so the tests of HTML, plain text and PDF can compare keys and need not
 * depend on the exact white space of the extracted text.
 */
#include "indexing/DocumentText.h"

#include "indexing/WordSplitter.h"
#include "support/MiniPdf.h"
#include "support/TestSupport.h"

#include <gmock/gmock.h>

namespace libraxis {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One reported word with its place, comparable as a whole and printable, so that a failed match
// shows the values and not raw bytes.
struct Word {
    std::string key;
    qsizetype offset, length;
    bool operator==(const Word&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Word& w)
    {
        return out << '{' << w.key << ',' << w.offset << ',' << w.length << '}';
    }
};

std::vector<Word> wordsOf(const QString& text)
{
    std::vector<Word> words;
    // The words come through a callback in the order of the text, and that order is kept.
    WordSplitter::forEachWord(text, [&](const std::string& key, qsizetype offset, qsizetype length) {
        words.push_back({key, offset, length});
    });
    return words;
}

// For tests where the places do not matter, such as HTML, whose extracted spacing is not fixed
// here.
std::vector<std::string> keysOf(const QString& text)
{
    std::vector<std::string> keys;
    for (const Word& word : wordsOf(text))
        keys.push_back(word.key);
    return keys;
}

TEST(WordSplitterTest, WordsAreRunsOfLettersAndDigitsKeptInLowerCase)
{
    // The hyphen splits "Pump-P12" into two words, and the lone "a" at offset 10 is dropped as too
    // short, while "x2" with two characters stays.
    EXPECT_THAT(wordsOf(QStringLiteral("Pump-P12, a x2 (Valve)")),
                ElementsAre(Word{"pump", 0, 4}, Word{"p12", 5, 3}, Word{"x2", 12, 2}, Word{"valve", 16, 5}));
    // Letters beyond ASCII: lower case in UTF-8, offsets in characters.
    EXPECT_THAT(wordsOf(QStringLiteral("«GRÖSSE» Ölstand")),
                ElementsAre(Word{"grösse", 1, 6}, Word{"ölstand", 9, 7}));
    // A combining mark belongs to its letter.
    EXPECT_THAT(keysOf(QStringLiteral("Cafe\u0301 ok")), ElementsAre("cafe\xcc\x81", "ok"));
    // A key longer than the name column is not kept; one of 50 bytes is.
    EXPECT_THAT(keysOf(QString(51, QLatin1Char('a'))), IsEmpty());
    EXPECT_THAT(keysOf(QString(50, QLatin1Char('b'))), ElementsAre(std::string(50, 'b')));
    // The bound counts UTF-8 bytes and not characters: 25 times "é" makes 50 bytes and is kept, 26
    // times makes 52 and is not.
    EXPECT_THAT(keysOf(QString(25, QChar(0x00E9)) + QLatin1Char(' ') + QString(26, QChar(0x00E9))),
                ElementsAre(QString(25, QChar(0x00E9)).toUtf8().toStdString()));
    EXPECT_THAT(wordsOf(QString()), IsEmpty());
}

// The words of a page handed over in pieces of every size are the words of
// the whole page: a word cut by a piece's end is one word, and an over-long
// one stays out however it is cut.
TEST(WordSplitterTest, APageInPiecesHasTheWordsOfTheWholePage)
{
    // The pages cover what a cut can spoil: a combining mark parted from its letter, a mark with
    // no letter before it, words of 51 and 50 bytes, a word that ends with the page and a page
    // without words.
    const QString pages[] = {
        QStringLiteral("Pump-P12, a x2 (Valve)"),
        QStringLiteral("«GRÖSSE» Ölstand Cafe\u0301 ok"),
        QStringLiteral("\u0301mark first, then words"),
        QString(51, QLatin1Char('a')) + QStringLiteral(" kept ") + QString(50, QLatin1Char('b')),
        QStringLiteral("end on a word"),
        QStringLiteral("  "),
    };
    for (const QString& page : pages) {
        // Size 1 cuts between every two characters, and the largest size hands the page over
        // whole.
        for (qsizetype size = 1; size <= page.size(); ++size) {
            std::vector<Word> words;
            const auto found = [&](const std::string& key, qsizetype offset, qsizetype length) {
                words.push_back({key, offset, length});
            };
            // A new stream for each size, since it carries an unfinished word and the offset from
            // piece to piece.
            PageWords stream;
            for (qsizetype start = 0; start < page.size(); start += size)
                stream.add(QStringView(page).mid(start, size), found);
            // A word that reaches the end of the page has no separator after it, so it is reported
            // here; without this call "end on a word" would lose its last word.
            stream.end(found);
            EXPECT_EQ(words, wordsOf(page)) << page.toStdString() << " in pieces of " << size;
        }
    }
}

TEST(DocumentTextTest, HtmlGivesTheTextOfItsElementsWithoutScriptsOrStyles)
{
    // The rows also cover elements left open, a declared character set, named and numbered
    // entities, and input that holds no text at all.
    const struct {
        const char* html;
        std::vector<std::string> keys;
    } cases[] = {
        {"<p>Valves &amp; gaskets</p>", {"valves", "gaskets"}},
        {"<table><tr><td>left</td><td>right</td></tr></table>", {"left", "right"}},
        {"<head><style>p { color: red }</style><script>var secret;</script></head><p>shown</p>", {"shown"}},
        {"<p>unclosed <b>bold <i>italic", {"unclosed", "bold", "italic"}},
        {"<meta charset=\"iso-8859-1\"><p>\xe9t\xe9</p>", {"\xc3\xa9t\xc3\xa9"}},
        {"<p>&eacute;t&#233; caf&#xE9;</p>", {"\xc3\xa9t\xc3\xa9", "caf\xc3\xa9"}},
        {"<!-- a comment --><p>after<br>break</p>", {"after", "break"}},
        {"", {}},
        {"\x01\x02<<<>>>", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysOf(htmlText(c.html)), c.keys) << c.html;
    // Nesting far deeper than any page is walked without recursion.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<div>";
    // Either outcome is accepted, the word found or no text; what counts is that the call returns
    // and does not exhaust the stack.
    EXPECT_THAT(keysOf(htmlText(deep + "bottom")), ::testing::AnyOf(ElementsAre("bottom"), IsEmpty()));
}

TEST(DocumentTextTest, PlainTextIsUtf8WhenValidElseLatin1)
{
    // The byte order mark is not part of the text. The literal is split before "e" because that
    // letter would otherwise be read as one more digit of the hexadecimal escape.
    EXPECT_EQ(plainText("\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e"), QStringLiteral("Größe"));
    // The byte F6 followed by DF is not valid UTF-8, so each byte is taken as one Latin-1
    // character.
    EXPECT_EQ(plainText("Gr\xF6\xDF" "e"), QStringLiteral("Größe"));
    EXPECT_EQ(plainText(""), QString());
}

TEST(DocumentTextTest, FilesAreReadPageByPage)
{
    test::TempDir dir;
    test::writeFile(dir / "a.txt", "one\ftwo\f");
    test::writeFile(dir / "b.pdf", test::miniPdf({{"First page"}, {"Second (page)"}}));
    test::writeFile(dir / "broken.pdf", "%PDF-1.4\n1 0 obj <<");
    // Reads one file and returns its page numbers with their keys; the reason must stay empty
    // exactly when the read is complete.
    const auto pages = [&](const std::string& name, std::string& reason) {
        std::vector<std::pair<int, std::vector<std::string>>> result;
        const DocumentTextResult outcome = readDocumentText(
            {dir / name, documentKindOf(name)}, [&](TextPage&& page) { result.push_back({page.number, keysOf(page.text)}); },
            reason);
        EXPECT_EQ(outcome == DocumentTextResult::complete, reason.empty()) << name;
        return result;
    };
    std::string reason;
    using Pages = std::vector<std::pair<int, std::vector<std::string>>>;
    // A form feed ends a page, so the one at the end of the file opens a third page, which is
    // handed over though it is empty.
    EXPECT_EQ(pages("a.txt", reason), (Pages{{1, {"one"}}, {2, {"two"}}, {3, {}}}));
    EXPECT_EQ(pages("b.pdf", reason), (Pages{{1, {"first", "page"}}, {2, {"second", "page"}}}));
    EXPECT_THAT(pages("broken.pdf", reason), IsEmpty());
    EXPECT_THAT(reason, HasSubstr("PDF"));
    // Without this the text left by the broken PDF would satisfy the check on the missing file.
    reason.clear();
    EXPECT_THAT(pages("missing.txt", reason), IsEmpty());
    EXPECT_FALSE(reason.empty());

    // A cancelled read stops before the next page.
    std::atomic<bool> cancel{true};
    int seen = 0;
    // The flag is set before the read begins, so not even the first page may reach the callback.
    EXPECT_EQ(readDocumentText({dir / "b.pdf", DocumentKind::pdf, &cancel}, [&](TextPage&&) { ++seen; }, reason),
              DocumentTextResult::cancelled);
    EXPECT_EQ(seen, 0);
}

TEST(DocumentTextTest, TheKindComesFromTheExtension)
{
    EXPECT_EQ(documentKindOf("a/Manual.PDF"), DocumentKind::pdf);
    EXPECT_EQ(documentKindOf("index.htm"), DocumentKind::html);
    EXPECT_EQ(documentKindOf("page.xhtml"), DocumentKind::html);
    EXPECT_EQ(documentKindOf("readme.TXT"), DocumentKind::text);
    EXPECT_EQ(documentKindOf("guide.inf"), DocumentKind::unsupported);
    // The dot belongs to the directory here, so the file must not pass for a PDF.
    EXPECT_EQ(documentKindOf("dir.pdf\\readme"), DocumentKind::unsupported);
    EXPECT_EQ(documentKindOf("noextension"), DocumentKind::unsupported);
}

} // namespace
} // namespace libraxis
