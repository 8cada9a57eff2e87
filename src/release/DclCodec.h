#pragma once
// The PKWARE Data Compression Library "implode" format: a streaming
// compressor and decompressor with bounded memory whatever the data size.
//
// Data moves through two callbacks, so members of any size are compressed
// and extracted without whole-file buffers.
//
// Both functions keep no state between calls and may run on several threads
// at once. Each uses a fixed amount of memory (about 210 KiB for implode,
// 100 KiB for explode) whatever the size of the data.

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
//
// Any stream explode() accepts can be written: binary or ASCII literals and
// every dictionary size (archive members use binary literals and 4096).
// Reads until `read` returns 0. The stream depends only on the data and the
// two parameters, not on how `read` splits the data. Empty input gives the
// two header bytes and the end-of-stream code. Returns InvalidLiteralMode or
// InvalidDictionarySize (before reading anything) for a bad parameter, and
// WriteFailed as soon as `write` refuses.
Result implode(const ReadCallback& read, const WriteCallback& write, LiteralMode mode = LiteralMode::Binary,
               unsigned dictionarySize = 4096);

// Decompresses one stream: reads until its end-of-stream code (and not a byte
// further than the stream needs beyond the read granularity the callback
// allows) and hands the output to `write`.
//
// Reads every valid stream: binary or ASCII literals, dictionaries of 1024,
// 2048 and 4096 bytes. `read` is asked for up to 32 KiB at a time and is
// called again only when the bytes it gave are used up, so a callback that
// delivers one byte per call sees no read after the end code's last byte.
// Output goes to `write` in chunks of up to 64 KiB; on an error the bytes
// decoded before it may have been written already. A stream that does not
// end before `read` does gives TruncatedInput; for a source without end the
// caller bounds the output by refusing in `write` (WriteFailed).
Result explode(const ReadCallback& read, const WriteCallback& write);

} // namespace libraxis::dcl
