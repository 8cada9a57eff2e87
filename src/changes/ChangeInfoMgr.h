#pragma once
// A change-information file in memory: the header texts of the release it
// belongs to and its change commands in file order.
//
// File layout: the signature line "lifdatafileversion N", one header line of
// four "|"-ended fields (release ID, release date, minimum VID level,
// description), then one line per command. Reading stops at the end of the
// file or at the first line that begins with "[".

#include "changes/LIFCommands.h"
#include "common/ErrorCodes.h"
#include "common/OwnedList.h"
#include "text/TextScanner.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace libraxis {

class ChangeInfoMgr {
public:
    ChangeInfoMgr();

    // Reads the whole file. 0, or 500 (missing, unreadable, wrong signature),
    // 503 (newer version; no command read) or 501 (the text failed before its
    // end; the commands read so far stay).
    ErrorCodes read(const std::string& fileName);
    // The signature and header lines only; the same codes.
    ErrorCodes readHeaderOnly(const std::string& fileName);
    // The whole file from its text.
    ErrorCodes readFromText(std::string_view text);
    // Signature and header from the start of `in`.
    ErrorCodes readHeader(TextScanner& in);

    void dump(std::ostream& out) const;
    // Empties the four header texts and deletes every command.
    void reset();

    // The file in the current format: signature, header, every command's line.
    std::string normalized() const;
    // Replaces `fileName` atomically with normalized(); 0, or 502 when it
    // cannot be written.
    ErrorCodes writeNormalized(const std::string& fileName) const;
    // Reads `source` as read() does and, when that succeeds, replaces `target`
    // with the normalized file (`lxstool lif normalize`). The text read is
    // no longer needed once the commands are made: its memory takes the
    // output, which saves touching as much memory again.
    ErrorCodes normalizeFile(const std::string& source, const std::string& target);

    std::string releaseID;
    std::string releaseDate;
    std::string minVIDLevel; // release ID that must already be installed; empty: none
    std::string releaseDescription;
    int supportedVersion = static_cast<int>(LIF_EXTRACT_SINGLE);
    int fileVersion = 0;

    // The commands in file order; the manager owns them.
    auto commands() const { return refsOf(commands_); }
    auto commands() { return refsOf(commands_); }
    void addCommand(std::unique_ptr<LIFCommands> command) { commands_.push_back(std::move(command)); }
    // Hands every command over to the caller and leaves the manager without any.
    OwnedList<LIFCommands> takeCommands() { return std::exchange(commands_, {}); }

private:
    static ErrorCodes readFile(const std::string& fileName, std::string& content);
    void readCommands(TextScanner& in);
    void appendNormalized(std::string& out) const;
    ErrorCodes write(const std::string& fileName, std::string_view text) const;

    OwnedList<LIFCommands> commands_;
    std::size_t sourceBytes_ = 0; // of the text last read
};

} // namespace libraxis
