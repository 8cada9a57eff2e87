/*
 * Gets a document's text out of a separate reader process. The reader is started with the kind,
 * the path and a size limit, and answers through a pipe in frames, each a fixed header followed by
 * its content. Text frames go to the caller's function as they arrive, and an end frame carries
 * the outcome. A small stream class cuts the bytes into frames and watches the deadline and the
 * cancel flag while it waits. The limits come from environment variables laid over built-in
 * defaults.
 */
#include "indexing/TextExtraction.h"

#include "indexing/TextReaderProtocol.h"
#include "platform/BoundedProcess.h"
#include "platform/Environment.h"
#include "platform/ProgramLocation.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace libraxis {
namespace {

#ifndef LIBRAXIS_PLUGIN_DIRECTORY
// Must be a string literal, since textReaderPath joins it to its neighbours at compile time. It is
// taken relative to the program's directory.
#define LIBRAXIS_PLUGIN_DIRECTORY "../lib/libraxis"
#endif

using Clock = std::chrono::steady_clock;

// How often a waiting read looks at the cancel flag.
constexpr std::chrono::milliseconds pollInterval{100};

template <typename Number>
void readSetting(const char* name, Number& value)
{
    const std::optional<std::string> text = platform::environmentValue(name);
    // Only plain digits count, so "-5" or "1e3" leaves the default. Twelve digits at most keep
    // stoull from overflowing.
    if (!text || text->find_first_not_of("0123456789") != std::string::npos || text->size() > 12)
        return;
    value = static_cast<Number>(std::stoull(*text));
}

const char* kindName(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::pdf: return "pdf";
    case DocumentKind::html: return "html";
    case DocumentKind::text: return "text";
    // extractDocumentText turns this kind away before it asks for a name.
    case DocumentKind::unsupported: break;
    }
    return "";
}

std::string memoryLimitText(const IndexingLimits& limits)
{
    return "the limit of " + std::to_string(limits.memoryMiB) + " MiB of memory (LIBRAXIS_INDEX_MEMORY_MB)";
}

std::string timeLimitText(const IndexingLimits& limits)
{
    return "the limit of " + std::to_string(limits.seconds) + " seconds (LIBRAXIS_INDEX_SECONDS)";
}

// The reader's output, read in frames, with the deadline and the cancel flag
// looked at while it waits.
class FrameStream {
public:
    FrameStream(platform::BoundedProcess& reader, Clock::time_point deadline, const std::atomic<bool>* cancel)
        : reader_(reader), deadline_(deadline), cancel_(cancel)
    {
    }

    enum class Status { ok, end, late, cancelled, failed };

    // Exactly `size` bytes into `target`.
    Status take(void* target, std::size_t size)
    {
        char* out = static_cast<char*>(target);
        while (size > 0) {
            if (start_ == buffer_.size()) {
                const Status filled = fill();
                if (filled != Status::ok)
                    return filled;
            }
            const std::size_t count = std::min(size, buffer_.size() - start_);
            std::memcpy(out, buffer_.data() + start_, count);
            start_ += count;
            out += count;
            size -= count;
        }
        return Status::ok;
    }

    bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

private:
    Status fill()
    {
        // The last read shrank the buffer to the bytes it got, so it is brought back to full size
        // first.
        buffer_.resize(64 * 1024);
        start_ = 0;
        for (;;) {
            if (cancelled())
                return Status::cancelled;
            const auto now = Clock::now();
            if (now >= deadline_)
                return Status::late;
            // Waits 100 ms at most, or less when the deadline is nearer: with 40 ms left it waits
            // 40. A read that brings nothing goes round the loop to check the flag and the clock
            // again.
            const auto wait = std::min(pollInterval, std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now));
            std::size_t got = 0;
            switch (reader_.read(buffer_.data(), buffer_.size(), got, wait)) {
            case platform::BoundedProcess::Read::data: buffer_.resize(got); return Status::ok;
            case platform::BoundedProcess::Read::end: buffer_.clear(); return Status::end;
            case platform::BoundedProcess::Read::failed: buffer_.clear(); return Status::failed;
            case platform::BoundedProcess::Read::waiting: break;
            }
        }
    }

    platform::BoundedProcess& reader_;
    Clock::time_point deadline_;
    const std::atomic<bool>* cancel_;
    std::vector<char> buffer_;
    std::size_t start_ = 0;
};

// Why the reader ended without its last frame.
std::string endingReason(const platform::ProcessEnding& ending, const IndexingLimits& limits)
{
    if (ending.exited && ending.code == 127)
        return "the text reader " + textReaderPath() + " could not be started; install Libraxis again";
    if (!ending.exited && ending.signal == SIGXCPU)
        return "the text reader needed more than " + timeLimitText(limits) + " of processor time";
    if (!ending.exited && limits.memoryMiB && platform::memoryBoundsApply())
        return "the text reader stopped with signal " + std::to_string(ending.signal) +
               "; it may have needed more than " + memoryLimitText(limits);
    if (!ending.exited)
        return "the text reader stopped with signal " + std::to_string(ending.signal);
    return "the text reader ended with status " + std::to_string(ending.code);
}

} // namespace

IndexingLimits IndexingLimits::fromEnvironment()
{
    IndexingLimits limits;
    readSetting("LIBRAXIS_INDEX_MEMORY_MB", limits.memoryMiB);
    readSetting("LIBRAXIS_INDEX_SECONDS", limits.seconds);
    readSetting("LIBRAXIS_INDEX_WORDS", limits.words);
    readSetting("LIBRAXIS_INDEX_NEW_WORDS", limits.newWords);
    return limits;
}

std::string textReaderPath()
{
    const std::string installed = platform::programDirectory() + "/" LIBRAXIS_PLUGIN_DIRECTORY "/lxstext";
#ifdef LIBRAXIS_TEXT_READER_BUILD_PATH
    // The build tree's reader is used only when the installed one cannot be executed and this one
    // can. If neither can, the installed path is returned, so that is the one error messages name.
    if (::access(installed.c_str(), X_OK) != 0 && ::access(LIBRAXIS_TEXT_READER_BUILD_PATH, X_OK) == 0)
        return LIBRAXIS_TEXT_READER_BUILD_PATH;
#endif
    return installed;
}

// Handles one frame per turn of the loop. Once the reader runs, every way out without a complete
// end frame kills it. The reason is filled in for unreadable only; cancelled and stopped leave it
// as it was.
ExtractionResult extractDocumentText(const DocumentTextRequest& request, const IndexingLimits& limits,
                                     const TextPieces& pieces, std::string& reason)
{
    if (request.kind == DocumentKind::unsupported) {
        reason = "not a kind of document the index reads";
        return ExtractionResult::unreadable;
    }
    platform::ProcessBounds bounds;
    // 512 MiB become 536,870,912 bytes, and 0 stays 0. The same number of seconds bounds processor
    // time here and wall-clock time below, because a reader that merely hangs uses no processor
    // time.
    bounds.memoryBytes = limits.memoryMiB * 1024 * 1024;
    bounds.cpuSeconds = limits.seconds;
    platform::BoundedProcess reader;
    const std::string program = textReaderPath();
    if (const int error = reader.start(program, {kindName(request.kind), request.path, std::to_string(request.maxBytes)},
                                       bounds);
        error != 0) {
        reason = "the text reader " + program + " could not be started (" + std::strerror(error) + ")";
        return ExtractionResult::unreadable;
    }
    // A reader without a time limit still stops with the program: the wait is then endless.
    const auto deadline = limits.seconds ? Clock::now() + std::chrono::seconds(limits.seconds) : Clock::time_point::max();
    FrameStream stream(reader, deadline, request.cancel);
    std::vector<char16_t> piece;
    for (;;) {
        // One buffer can hold many frames, and the stream looks at the flag only when it has to
        // refill, so it is checked for each frame too.
        if (stream.cancelled()) {
            reader.kill();
            return ExtractionResult::cancelled;
        }
        // The header is read as raw bytes, so the reader program and this code must agree on its
        // layout.
        TextReaderHeader header{};
        const FrameStream::Status status = stream.take(&header, sizeof header);
        switch (status) {
        case FrameStream::Status::ok: break;
        case FrameStream::Status::cancelled: reader.kill(); return ExtractionResult::cancelled;
        case FrameStream::Status::late:
            reader.kill();
            reason = "reading took longer than " + timeLimitText(limits);
            return ExtractionResult::unreadable;
        case FrameStream::Status::end:
        case FrameStream::Status::failed:
            reader.kill();
            reason = endingReason(reader.wait(), limits);
            return ExtractionResult::unreadable;
        }
        // The count is checked before memory is set aside for it; a larger one falls through to
        // the unknown-frame case. Here it counts UTF-16 units and the value is the page number; in
        // an end frame it counts bytes and the value is the outcome.
        if (header.kind == TextReaderFrame::text && header.count <= textReaderPieceUnits) {
            piece.resize(header.count);
            if (stream.take(piece.data(), header.count * sizeof(char16_t)) != FrameStream::Status::ok)
                continue; // the next look at the stream tells why
            // The view points into a buffer that the next piece overwrites, so the receiver must
            // copy what it wants to keep.
            if (!pieces(header.value, QStringView(piece.data(), static_cast<qsizetype>(piece.size())))) {
                reader.kill();
                return ExtractionResult::stopped;
            }
            continue;
        }
        if (header.kind == TextReaderFrame::end && header.count <= textReaderReasonBytes) {
            std::string said(header.count, '\0');
            if (stream.take(said.data(), said.size()) != FrameStream::Status::ok)
                continue;
            // After its end frame the reader has nothing more to send, so it is waited for and not
            // killed.
            reader.wait();
            switch (header.value) {
            case textReaderComplete: return ExtractionResult::complete;
            // This message is put together here because it names the limit and its setting; other
            // failures use the reader's own words.
            case textReaderOutOfMemory: reason = "the text reader needed more than " + memoryLimitText(limits); break;
            default: reason = said; break;
            }
            return ExtractionResult::unreadable;
        }
        reader.kill();
        reason = "the text reader " + program + " sent what the index does not know; install Libraxis again";
        return ExtractionResult::unreadable;
    }
}

} // namespace libraxis
