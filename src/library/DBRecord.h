#pragma once
// The entries of a bookshelf: books, programs, groups and the two kinds of
// extract entries. Each reads and writes itself as one line of the bookshelf
// data file; a book may add a link line, and a group is followed by its
// members and an end line.

#include "common/Constants.h"
#include "common/ObjectBlocks.h"
#include "library/EntryText.h"
#include "text/TextScanner.h"

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

class BookshelfRecord;
class GroupRecord;

class DBRecord {
public:
    enum Status : std::int8_t { deleted = 0, present = -1 };
    enum RecordType : std::uint16_t {
        book = 256,
        group = 512,
        unusedKind = 1024, // has a display name but no record class
        program = 2048,
        extractSingle = 4096,
        extractGroup = 8192,
    };

    static constexpr std::uint32_t defaultIcon = 9;

    virtual ~DBRecord() = default;

    // A bookshelf makes its entries by the hundred thousand while it loads:
    // they are placed in blocks (see common/ObjectBlocks.h).
    static void* operator new(std::size_t size) { return allocateInBlocks(size); }
    static void operator delete(void* object) noexcept { releaseFromBlocks(object); }

    // Reads the fields of the line after its tag and tab, with the file's
    // version; true when the line was read completely.
    virtual bool read(TextScanner& in, unsigned version, int extra = 0) = 0;
    // Appends the entry's own line(s): a book its link line, a group only its
    // own line (writeTree adds members and the end line).
    virtual void writeLine(std::string& out) const = 0;
    // The entry with everything below it, in file order.
    void write(std::string& out, unsigned version = LBS_CURRENT_VERSION) const;
    void write(std::ostream& out, unsigned version = LBS_CURRENT_VERSION) const;

    // The one-letter tag of the line.
    virtual char tag() const = 0;

    bool matchesTitle(std::string_view pattern, int caseSensitive) const;
    bool matchesDescription(std::string_view pattern, int caseSensitive) const;

    bool isGroup() const { return recordType == group; }
    bool isDeleted() const { return status == deleted; }

    BookshelfRecord* bookshelf = nullptr;
    std::int32_t entryNumber = 0;
    EntryText fileName;
    EntryText title;
    EntryText description;
    std::int8_t status = present;
    std::uint32_t icon = defaultIcon;
    std::int32_t maintain = 1;
    ProtectionType protection = 0;
    std::uint32_t category = 0;
    EntryText lastChangeID;
    SecurityLevel securityLevel = SecurityLevel::ga;
    RecordType recordType;
    GroupRecord* parentGroup = nullptr;

protected:
    explicit DBRecord(RecordType type, BookshelfRecord* shelf = nullptr) : bookshelf(shelf), recordType(type) {}
    DBRecord(const DBRecord&) = default;
    DBRecord& operator=(const DBRecord&) = default;
};

// Wildcard match: "*" any run, "?" one character; both texts in lower case
// unless `caseSensitive` is non-zero.
bool matchesPattern(std::string_view text, std::string_view pattern, int caseSensitive);

// Fields shared by the entries whose file lies in a container.
struct ContainedFile {
    std::int32_t containerIndex = 0;
    EntryText pubNumber;
    EntryText revision;
    EntryText cdromLabel;
    std::int32_t compressed = 0;
};

class BookRecord final : public DBRecord, public ContainedFile {
public:
    explicit BookRecord(BookshelfRecord* shelf = nullptr) : DBRecord(book, shelf) { icon = iconFor(fileType); }
    bool read(TextScanner& in, unsigned version, int extra = 0) override;
    void writeLine(std::string& out) const override;
    char tag() const override { return 'B'; }

    bool matchesPubNumber(std::string_view pattern, int caseSensitive) const;
    bool matchesRevision(std::string_view pattern, int caseSensitive) const;

    // Applies a link line: a number of at least 1 makes the book a link.
    void setLink(std::int32_t number);

    static std::uint32_t iconFor(FileType type);

    FileType fileType = FileType::doc;
    std::int32_t isLink = 0;
    std::int32_t hasExtraText = 0;
    EntryText extraText;
    std::int32_t linkNumber = INVALID_LINK;

    // The fields of the line after its tag, in order, for a reading or a writing visitor.
    template <typename Visitor, typename Self>
    static void fields(Visitor& v, Self& self);
};

class ProgramRecord final : public DBRecord, public ContainedFile {
public:
    explicit ProgramRecord(BookshelfRecord* shelf = nullptr) : DBRecord(program, shelf) { icon = 10; }
    bool read(TextScanner& in, unsigned version, int extra = 0) override;
    void writeLine(std::string& out) const override;
    char tag() const override { return 'P'; }

    EntryText parameters;

    // The fields of the line after its tag, in order, for a reading or a writing visitor.
    template <typename Visitor, typename Self>
    static void fields(Visitor& v, Self& self);
};

class GroupRecord final : public DBRecord {
public:
    explicit GroupRecord(BookshelfRecord* shelf = nullptr) : DBRecord(group, shelf) { icon = 3; }
    bool read(TextScanner& in, unsigned version, int extra = 0) override;
    void writeLine(std::string& out) const override;
    char tag() const override { return 'G'; }

    // The entries the group holds, in file order. A view: the bookshelf owns
    // them (BookshelfRecord::allRecords) and keeps this list in step.
    std::span<DBRecord* const> members() const { return members_; }

    // The fields of the line after its tag, in order, for a reading or a writing visitor.
    template <typename Visitor, typename Self>
    static void fields(Visitor& v, Self& self);

private:
    friend class BookshelfRecord;
    std::vector<DBRecord*> members_;
};

class ExtractSingleRecord final : public DBRecord, public ContainedFile {
public:
    explicit ExtractSingleRecord(BookshelfRecord* shelf = nullptr) : DBRecord(extractSingle, shelf) { icon = 10; }
    bool read(TextScanner& in, unsigned version, int extra = 0) override;
    void writeLine(std::string& out) const override;
    char tag() const override { return 'X'; }

    FileType fileType = FileType::doc;
    EntryText targetName;

    // The fields of the line after its tag, in order, for a reading or a writing visitor.
    template <typename Visitor, typename Self>
    static void fields(Visitor& v, Self& self);
};

class ExtractGroupRecord final : public DBRecord, public ContainedFile {
public:
    explicit ExtractGroupRecord(BookshelfRecord* shelf = nullptr) : DBRecord(extractGroup, shelf) { icon = 10; }
    bool read(TextScanner& in, unsigned version, int extra = 0) override;
    void writeLine(std::string& out) const override;
    char tag() const override { return 'Y'; }

    FileType fileType = FileType::doc;

    // The fields of the line after its tag, in order, for a reading or a writing visitor.
    template <typename Visitor, typename Self>
    static void fields(Visitor& v, Self& self);
};

// The container fields of an entry kind that has them; null for groups.
ContainedFile* containedFile(DBRecord* entry);
const ContainedFile* containedFile(const DBRecord* entry);

// Whether the entry kind has a file type (books and the extract entries).
bool hasFileType(const DBRecord& entry);
// The entry's file type; `doc` for the kinds without one.
FileType fileTypeOf(const DBRecord& entry);

// A new entry of the kind the line tag names (either case); null for other tags.
DBRecord* createEntryForTag(char tag, BookshelfRecord* shelf);

} // namespace libraxis
