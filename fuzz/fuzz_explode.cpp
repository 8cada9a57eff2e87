// Feeds arbitrary bytes to the DCL decompressor (archive members come from
// downloads), and round-trips them through the compressor and back.
#include "release/DclCodec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace libraxis::dcl;

// Hands out `data` in pieces of at most `chunk` bytes, so both the bulk and
// the byte-at-a-time paths of the decoder are reached.
ReadCallback reader(const std::uint8_t* data, std::size_t size, std::size_t chunk, std::size_t& position)
{
    return [=, &position](char* buffer, std::size_t room) {
        const std::size_t count = std::min({room, chunk, size - position});
        std::memcpy(buffer, data + position, count);
        position += count;
        return count;
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t chunk = size != 0 && data[size - 1] < 16 ? data[size - 1] + 1 : 1 << 16;

    // A stream may decode to far more than its own size; stop at 16 MiB so
    // the fuzzer never runs out of memory. Only the amount is kept.
    constexpr std::size_t kOutputCap = 16 << 20;
    std::size_t position = 0, produced = 0;
    (void)explode(reader(data, size, chunk, position), [&](const char*, std::size_t count) {
        produced += count;
        return produced <= kOutputCap;
    });

    const LiteralMode mode = size != 0 && (data[0] & 1) ? LiteralMode::Ascii : LiteralMode::Binary;
    const unsigned dictionary = 1024u << (size != 0 ? data[0] % 3 : 2);
    std::string stream;
    position = 0;
    if (implode(
            reader(data, size, chunk, position),
            [&](const char* bytes, std::size_t count) {
                stream.append(bytes, count);
                return true;
            },
            mode, dictionary) != Result::Ok)
        std::abort();
    std::string back;
    position = 0;
    const auto* streamBytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    if (explode(reader(streamBytes, stream.size(), chunk, position),
                [&](const char* bytes, std::size_t count) {
                    back.append(bytes, count);
                    return true;
                }) != Result::Ok ||
        back.size() != size || (size != 0 && std::memcmp(back.data(), data, size) != 0) || position != stream.size())
        std::abort();
    return 0;
}
