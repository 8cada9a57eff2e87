#pragma once
// The user's own files beside the library, in the notes directory, named
// after the entry's file (base = the file name up to its last "."):
//   comment file    base + ".crf" (the comment extension), books and programs
//   notes file      base + "." + notes extension; a group's is its title + "."
//                   + notes extension
//   page-mark file  base + ".pmk", books
//
// Comment file: the version (1); title, document number, revision and file
// name; six lines "yes"/"no", a tab and a remark; the comment; "[End]".
// Page-mark file: one line per mark "page|name|Y|" (or N).

#include "common/ErrorCodes.h"
#include "common/OwnedList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace libraxis {

class DBRecord;

inline constexpr std::string_view commentExtension = "crf";
inline constexpr ErrorCodes PageMarkReadError = static_cast<ErrorCodes>(101);
inline constexpr ErrorCodes PageMarkWriteError = static_cast<ErrorCodes>(102);
inline constexpr std::string_view pageMarkExtension = "pmk";

// The file names of an entry in the notes directory `notesPath` (which ends
// with its separator); empty for an entry kind that has no such file.
std::string commentFileName(const DBRecord& entry, const std::string& notesPath,
                            std::string_view extension = commentExtension);
std::string notesFileName(const DBRecord& entry, const std::string& notesPath, std::string_view extension);
std::string pageMarkFileName(const DBRecord& entry, const std::string& notesPath);

struct CommentInfo {
    static constexpr int answerCount = 6;
    static constexpr int currentVersion = 1;

    std::string title;
    std::string documentNumber;
    std::string revision;
    std::string fileName;
    std::array<bool, answerCount> answers{true, true, true, true, true, true};
    std::array<std::string, answerCount> remarks;
    std::string comment;
    int version = currentVersion;

    // 1 when read; 0 (fields unchanged) when the file cannot be read or is newer than version 1.
    int read(const std::string& path);
    // Replaces the file atomically; 1, or 0 when it cannot be written.
    int write(const std::string& path) const;

    // read on text in memory, and the text write writes.
    int readText(std::string_view text);
    std::string toText() const;
};

struct PageMarkInfoStruct {
    static constexpr std::size_t maxNameLength = 63;

    PageMarkInfoStruct(std::uint32_t page, std::string_view name, bool flag);
    void setName(std::string_view name);

    std::uint32_t page = 0;
    std::string name; // at most 63 characters; longer names are cut
    bool flag = false;
    unsigned serial = 0; // from a class-wide counter, not stored

    static unsigned objectCount() { return _m_ObjCount.load(); }

private:
    static std::atomic<unsigned> _m_ObjCount;
};

// The page marks of one book, in file order; the manager owns them.
class PageMarkManager {
public:
    // Appends the file's page marks: 0, or 101 when the file (or a line before
    // its end) cannot be read, or for an empty path.
    ErrorCodes Read(const std::string& path);
    // Replaces the file atomically with all marks in order: 0, or 102 for an
    // empty path or a failed write.
    ErrorCodes Write(const std::string& path) const;
    // The first mark with that page and, without regard to case, that name.
    PageMarkInfoStruct* FindPageMark(std::uint32_t page, std::string_view name) const;
    // Removes and destroys the mark; a mark the manager does not hold is left alone.
    void deletePageMark(const PageMarkInfoStruct* mark) { takeOut(marks_, mark); }
    auto marks() const { return refsOf(marks_); }

    ErrorCodes readText(std::string_view text);
    std::string toText() const;

private:
    OwnedList<PageMarkInfoStruct> marks_;
};

} // namespace libraxis
