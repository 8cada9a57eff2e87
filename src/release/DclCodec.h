#pragma once
// The PKWARE Data Compression Library "implode" format: a streaming
// compressor and decompressor with bounded memory whatever the data size.
//
// Data moves through two callbacks, so members of any size are compressed
// and extracted without whole-file buffers.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace libraxis::dcl {

// Fills at most `size` bytes of `buffer`; returns how many it delivered,
// 0 at the end of the data.
using ReadCallback = std::function<std::size_t(char* buffer, std::size_t size)>;
// Takes `size` bytes; false stops the work (the target could not be written).
using WriteCallback = std::function<bool(const char* buffer, std::size_t size)>;

enum class LiteralMode : std::uint8_t {
    Binary = 0, // literals coded as 8 plain bits
    Ascii = 1,  // literals coded with the fixed ASCII code table
};

enum class Result {
    Ok = 0,
    InvalidLiteralMode,    // header byte 0 is neither 0 nor 1
    InvalidDictionarySize, // header byte 1 is not 4, 5 or 6 (or a bad size asked of implode)
    TruncatedInput,        // the stream ends before its end-of-stream code
    InvalidDistance,       // a copy reaches before the start of the output
    WriteFailed,           // the write callback refused the data
};

// Compresses everything `read` delivers into a stream handed to `write`.
// dictionarySize is 1024, 2048 or 4096.
Result implode(const ReadCallback& read, const WriteCallback& write, LiteralMode mode = LiteralMode::Binary,
               unsigned dictionarySize = 4096);

// Decompresses one stream: reads until its end-of-stream code (and not a byte
// further than the stream needs beyond the read granularity the callback
// allows) and hands the output to `write`.
Result explode(const ReadCallback& read, const WriteCallback& write);

} // namespace libraxis::dcl
