/*
 * Moves member data between files and a codec through buffers of up to 64 KiB. MemberSource and
 * SourceFile pull through a BufferedReader, BoundedTarget and CompressedTarget push through a
 * BufferedWriter, and the CRC runs over the compressed bytes in both directions. An error stays
 * set in the reader or writer, whose later calls then give 0 or false. Output needs a last flush,
 * since a partly filled buffer reaches the file no other way.
 */
#include "release/LcpTransfer.h"

#include "release/LcpFormat.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace libraxis::lcp {
namespace {

constexpr std::size_t bufferSize = 64 * 1024;

} // namespace

void Crc32::update(const char* data, std::size_t size)
{
    // zlib takes lengths as uInt: feed large blocks in parts.
    while (size > 0) {
        const uInt part = static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
        // Passing the previous value back in continues the same CRC, so the result does not depend
        // on how the data was split.
        value_ = static_cast<std::uint32_t>(::crc32(value_, reinterpret_cast<const Bytef*>(data), part));
        data += part;
        size -= part;
    }
}

BufferedReader::BufferedReader(const FileHandle& file, std::uint64_t start, std::uint64_t limit)
    : file_(file), position_(start), left_(limit), buffer_(static_cast<std::size_t>(std::min<std::uint64_t>(limit, bufferSize)))
{
}

std::size_t BufferedReader::read(char* out, std::size_t size)
{
    if (begin_ == end_) {
        if (left_ == 0 || error_ != 0 || endedEarly_)
            return 0;
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, buffer_.size()));
        std::size_t got = 0;
        if ((error_ = file_.readAt(position_, buffer_.data(), want, got)) != 0)
            return 0;
        // A short count is taken as the end of the file: what arrived is still handed out, but
        // nothing more is fetched.
        if (got < want)
            endedEarly_ = true;
        position_ += got;
        left_ -= got;
        begin_ = 0;
        end_ = got;
        if (got == 0)
            return 0;
    }
    // May give less than asked: with 10 bytes buffered and 100 wanted it returns 10, and the next
    // call refills.
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(out, buffer_.data() + begin_, n);
    begin_ += n;
    consumed_ += n;
    return n;
}

BufferedWriter::BufferedWriter(const FileHandle& file) : file_(file)
{
    buffer_.reserve(bufferSize);
}

bool BufferedWriter::write(const char* data, std::size_t size)
{
    if (error_ != 0)
        return false;
    while (size > 0) {
        const std::size_t n = std::min(size, bufferSize - buffer_.size());
        buffer_.insert(buffer_.end(), data, data + n);
        data += n;
        size -= n;
        written_ += n;
        if (buffer_.size() == bufferSize && !flush())
            return false;
    }
    return true;
}

bool BufferedWriter::flush()
{
    if (error_ != 0)
        return false;
    if (buffer_.empty())
        return true;
    // After a failure the buffer is dropped and the offset still advances, but error_ blocks every
    // later write.
    error_ = file_.writeAt(flushed_, buffer_.data(), buffer_.size());
    flushed_ += buffer_.size();
    buffer_.clear();
    return error_ == 0;
}

MemberSource::MemberSource(const FileHandle& archive, std::uint64_t offset, std::uint32_t compressedSize)
    : reader_(archive, offset, compressedSize)
{
}

std::size_t MemberSource::ReadBuff(char* buffer, std::size_t size)
{
    const std::size_t n = reader_.read(buffer, size);
    crc_.update(buffer, n);
    return n;
}

void MemberSource::drain()
{
    char rest[4096];
    while (ReadBuff(rest, sizeof rest) > 0) {
    }
}

BoundedTarget::BoundedTarget(const FileHandle& target, std::uint64_t recordedSize)
    : writer_(target), recordedSize_(recordedSize)
{
}

bool BoundedTarget::WriteBuff(const char* buffer, std::size_t size)
{
    // Cannot wrap, as written() never passes recordedSize_. With 100 recorded and 90 written, an
    // offer of 15 passes on 10 and returns false.
    const std::uint64_t room = recordedSize_ - writer_.written();
    if (size > room) {
        overflowed_ = true;
        writer_.write(buffer, static_cast<std::size_t>(room));
        return false;
    }
    return writer_.write(buffer, size);
}

SourceFile::SourceFile(const FileHandle& source) : reader_(source, 0, std::numeric_limits<std::uint64_t>::max()) {}

std::size_t SourceFile::ReadBuff(char* buffer, std::size_t size)
{
    const std::size_t n = reader_.read(buffer, size);
    // Checked after the read, so the block that crosses the limit is withheld although delivered()
    // already counts it.
    if (reader_.consumed() > largestOffset) {
        tooLarge_ = true; // the stream is thrown away; stop it early
        return 0;
    }
    return n;
}

bool CompressedTarget::WriteBuff(const char* buffer, std::size_t size)
{
    crc_.update(buffer, size);
    return writer_.write(buffer, size);
}

} // namespace libraxis::lcp
