#pragma once
// A text read a piece at a time, so that a large file is parsed through one
// small buffer instead of being held whole: the memory stays the same for
// any file size and stays in the processor's caches. Each piece ends after a
// line feed, or at the end of the data; a reader whose item goes on past the
// piece asks for more, keeping the unread rest. Text already in memory is a
// single piece.

#include <cstddef>
#include <memory>
#include <string_view>

namespace libraxis::platform {

class FileReadStream;

class ChunkedText {
public:
    static constexpr std::size_t defaultPieceSize = 64 * 1024;

    // All of `whole` at once; there is never more.
    explicit ChunkedText(std::string_view whole);
    // `file` from where it stands, in pieces of about `pieceSize` bytes (more
    // when a line is longer). The first piece comes with the first readMore.
    explicit ChunkedText(FileReadStream& file, std::size_t pieceSize = defaultPieceSize);
    ~ChunkedText();
    ChunkedText(const ChunkedText&) = delete;
    ChunkedText& operator=(const ChunkedText&) = delete;

    // The current piece.
    std::string_view text() const { return text_; }
    // Nothing follows the current piece: the end of the data, or a read error.
    bool atEnd() const { return !file_ || error_ != 0 || (fileEnded_ && filled_ == text_.size()); }
    // Drops the current piece's text before `keepFrom`: the piece then starts
    // with what stood there, and the next piece is appended. False when
    // nothing could be appended (atEnd() then holds). A reader takes text()
    // again afterwards, in either case.
    bool readMore(std::size_t keepFrom);
    // The line feeds in the text dropped so far: the line number of a
    // position in the current piece counts on from them.
    std::size_t lineFeedsDropped() const { return lineFeedsDropped_; }
    int error() const { return error_; }

private:
    // False on a read error.
    bool readFromFile();

    FileReadStream* file_ = nullptr;
    std::size_t pieceSize_ = 0;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0; // buffer_[0, filled_) holds data: the piece, then part of a line
    bool fileEnded_ = false;
    std::string_view text_;
    std::size_t lineFeedsDropped_ = 0;
    int error_ = 0;
};

} // namespace libraxis::platform
