#pragma once
// Where the files of a bookshelf's entries lie: directories and package
// archives, each under a container index unique within the bookshelf. The
// records live in the bookshelf's part of the settings file.
//
// Index ranges: 0-99 internal (maintenance and release installation), 101 and
// up user (interactive editing and packages), 501 and up copies of whole
// bookshelves.

#include "common/Constants.h"
#include "text/TextScanner.h"

#include <cstdint>
#include <string>

namespace libraxis {

class FileContainerRecord {
public:
    enum RecordType : std::uint8_t { archive = 'A', directory = 'D' };

    explicit FileContainerRecord(RecordType type) : recordType(type) {}
    FileContainerRecord(int index, RecordType type) : index(index), recordType(type) {}
    virtual ~FileContainerRecord() = default;

    // Reads the line after its tag and tab (or the whole untagged line of an
    // old settings file); true when the line was read.
    virtual bool read(TextScanner& in, unsigned version);
    // Appends the tagged line.
    virtual void write(std::string& out, unsigned version) const;

    virtual const std::string& containerPath() const;

    std::int32_t index = INVALID_DIR_INDEX;
    RecordType recordType;
};

class DirectoryRecord final : public FileContainerRecord {
public:
    DirectoryRecord() : FileContainerRecord(directory) {}
    DirectoryRecord(int index, std::string path) : FileContainerRecord(index, directory), path(std::move(path)) {}

    bool read(TextScanner& in, unsigned version) override;
    void write(std::string& out, unsigned version) const override;
    // The untagged line of settings files of version 7 and older.
    void writeUntagged(std::string& out) const;
    const std::string& containerPath() const override { return path; }

    std::string path; // ends with a separator; may hold path macros
};

class ArchiveRecord final : public FileContainerRecord {
public:
    static constexpr std::uint8_t libraryArchive = 'L';

    ArchiveRecord() : FileContainerRecord(archive) {}
    ArchiveRecord(int index, std::string path) : FileContainerRecord(index, archive), path(std::move(path)) {}

    bool read(TextScanner& in, unsigned version) override;
    void write(std::string& out, unsigned version) const override;
    const std::string& containerPath() const override { return path; }

    std::string path; // the package archive; may hold path macros
    std::uint8_t archiveKind = libraryArchive;
};

} // namespace libraxis
