#include "platform/ChunkedText.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace libraxis::platform {

namespace {

// The line feeds among `size` bytes, eight at a time: std::count goes a byte
// at a time, which took a sixth of the time of loading a large bookshelf.
std::size_t countLineFeeds(const char* bytes, std::size_t size)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t low7 = ones * 0x7F;
    std::size_t count = 0;
    for (; size >= 8; bytes += 8, size -= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes, sizeof word);
        word ^= ones * '\n'; // line feeds become zero bytes
        // The high bit of each byte that is not zero, exactly (no carry between bytes).
        const std::uint64_t notZero = ((word & low7) + low7) | word;
        const std::uint64_t zeroBytes = (~notZero >> 7) & ones;
        count += static_cast<std::size_t>((zeroBytes * ones) >> 56);
    }
    for (; size > 0; ++bytes, --size)
        count += *bytes == '\n' ? 1 : 0;
    return count;
}

} // namespace

ChunkedText::ChunkedText(std::string_view whole) : text_(whole) {}

ChunkedText::ChunkedText(FileReadStream& file, std::size_t pieceSize)
    : file_(&file), pieceSize_(std::max<std::size_t>(pieceSize, 1))
{
}

ChunkedText::~ChunkedText() = default;

bool ChunkedText::readMore(std::size_t keepFrom)
{
    keepFrom = std::min(keepFrom, text_.size());
    lineFeedsDropped_ += countLineFeeds(text_.data(), keepFrom);
    if (!file_) {
        text_.remove_prefix(keepFrom);
        return false;
    }
    std::size_t pieceEnd = text_.size() - keepFrom;
    if (keepFrom != 0) {
        std::memmove(buffer_.get(), buffer_.get() + keepFrom, filled_ - keepFrom);
        filled_ -= keepFrom;
    }
    // The kept text ends after a line feed (or is the last of the data):
    // what the buffer holds past it is part of a line. The new piece ends
    // after the last line feed that comes in.
    const std::size_t keptEnd = pieceEnd;
    for (;;) {
        const std::size_t newBytes = filled_ - keptEnd;
        if (const void* lastLineFeed = newBytes != 0 ? ::memrchr(buffer_.get() + keptEnd, '\n', newBytes) : nullptr) {
            pieceEnd = static_cast<std::size_t>(static_cast<const char*>(lastLineFeed) - buffer_.get()) + 1;
            break;
        }
        if (fileEnded_) {
            pieceEnd = filled_; // the last line has no line feed
            break;
        }
        if (!readFromFile())
            break;
    }
    text_ = {buffer_.get(), pieceEnd};
    return pieceEnd != keptEnd;
}

bool ChunkedText::readFromFile()
{
    // A line longer than a piece makes the buffer grow; otherwise it keeps
    // its size, the kept text being a line or two.
    if (capacity_ - filled_ < pieceSize_ / 2 + 1) {
        const std::size_t capacity = std::max(capacity_ * 2, filled_ + pieceSize_);
        std::unique_ptr<char[]> grown(new char[capacity]);
        if (filled_ != 0)
            std::memcpy(grown.get(), buffer_.get(), filled_);
        buffer_ = std::move(grown);
        capacity_ = capacity;
    }
    const long got = file_->read(buffer_.get() + filled_, capacity_ - filled_);
    if (got < 0) {
        error_ = file_->error() != 0 ? file_->error() : EIO;
        return false;
    }
    if (got == 0)
        fileEnded_ = true;
    filled_ += static_cast<std::size_t>(got);
    return true;
}

} // namespace libraxis::platform
