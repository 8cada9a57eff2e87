#pragma once
// The two ends of one compression or extraction: what the codec's read
// callback draws from and what its write callback hands to. Each keeps the
// counts and the CRC the archive records or checks, and a fixed buffer, so
// memory stays the same for a member of any size.

#include "release/LcpIo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace libraxis::lcp {

// The CRC-32 of ISO 3309 as PKZIP and zlib compute it (register preset to all
// ones, result complemented), over everything given to `update`.
class Crc32 {
public:
    void update(const char* data, std::size_t size);
    std::uint32_t value() const { return value_; }

private:
    std::uint32_t value_ = 0;
};

// Reads a file from its start, buffered.
class BufferedReader {
public:
    BufferedReader(const FileHandle& file, std::uint64_t start, std::uint64_t limit);
    // At most `size` bytes; 0 at the limit, the end of the file or an error.
    std::size_t read(char* out, std::size_t size);
    std::uint64_t consumed() const { return consumed_; }
    int error() const { return error_; }
    bool endedEarly() const { return endedEarly_; }

private:
    const FileHandle& file_;
    std::uint64_t position_;
    std::uint64_t left_; // bytes not yet fetched from the file
    std::uint64_t consumed_ = 0;
    std::vector<char> buffer_;
    std::size_t begin_ = 0, end_ = 0;
    int error_ = 0;
    bool endedEarly_ = false; // the file ended before the limit
};

// Writes a file from its start, buffered.
class BufferedWriter {
public:
    explicit BufferedWriter(const FileHandle& file);
    bool write(const char* data, std::size_t size);
    bool flush();
    std::uint64_t written() const { return written_; }
    int error() const { return error_; }

private:
    const FileHandle& file_;
    std::uint64_t written_ = 0; // accepted bytes, buffered or on disk
    std::uint64_t flushed_ = 0;
    std::vector<char> buffer_;
    int error_ = 0;
};

// Extraction, read side: hands the decompressor the member's compressed data
// and never a byte more, so it cannot read into the next member; the CRC runs
// over every byte handed out.
class MemberSource {
public:
    MemberSource(const FileHandle& archive, std::uint64_t offset, std::uint32_t compressedSize);
    std::size_t ReadBuff(char* buffer, std::size_t size);
    // Runs the CRC over what the decompressor left unread, so that it covers the
    // whole member as it did when the member was added.
    void drain();
    std::uint32_t crc() const { return crc_.value(); }
    bool failed() const { return reader_.error() != 0 || reader_.endedEarly(); }

private:
    BufferedReader reader_;
    Crc32 crc_;
};

// Extraction, write side: takes the decompressed data up to the size the
// directory records and refuses anything beyond it, so a damaged or hostile
// stream cannot produce unbounded output.
class BoundedTarget {
public:
    BoundedTarget(const FileHandle& target, std::uint64_t recordedSize);
    bool WriteBuff(const char* buffer, std::size_t size);
    bool flush() { return writer_.flush(); }
    bool overflowed() const { return overflowed_; }
    int error() const { return writer_.error(); }
    std::uint64_t written() const { return writer_.written(); }

private:
    BufferedWriter writer_;
    std::uint64_t recordedSize_;
    bool overflowed_ = false;
};

// Compression, read side: the source file, refusing to deliver more than an
// archive can record (4 GiB - 1 bytes).
class SourceFile {
public:
    explicit SourceFile(const FileHandle& source);
    std::size_t ReadBuff(char* buffer, std::size_t size);
    std::uint64_t delivered() const { return reader_.consumed(); }
    int error() const { return reader_.error(); }
    bool tooLarge() const { return tooLarge_; }

private:
    BufferedReader reader_;
    bool tooLarge_ = false;
};

// Compression, write side: the compressed data into the scratch file, counted
// and with the CRC run over it.
class CompressedTarget {
public:
    explicit CompressedTarget(const FileHandle& scratch) : writer_(scratch) {}
    bool WriteBuff(const char* buffer, std::size_t size);
    bool flush() { return writer_.flush(); }
    std::uint64_t written() const { return writer_.written(); }
    std::uint32_t crc() const { return crc_.value(); }
    int error() const { return writer_.error(); }

private:
    BufferedWriter writer_;
    Crc32 crc_;
};

} // namespace libraxis::lcp
