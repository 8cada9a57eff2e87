#include "platform/ChunkedText.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace libraxis::platform {

ChunkedText::ChunkedText(std::string_view whole) : fileEnded_(true), text_(whole) {}

ChunkedText::ChunkedText(FileReadStream& file, std::size_t pieceSize)
    : file_(&file), pieceSize_(std::max<std::size_t>(pieceSize, 1))
{
}

ChunkedText::~ChunkedText() = default;

bool ChunkedText::readMore(std::size_t keepFrom)
{
    keepFrom = std::min(keepFrom, text_.size());
    lineFeedsDropped_ += static_cast<std::size_t>(std::count(text_.begin(), text_.begin() + keepFrom, '\n'));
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
