#pragma once
// The commands on bookshelf entries: books, programs, extract entries and
// groups added, replaced and deleted; an entry deleted for ever, edited field
// by field, or copied to another bookshelf.

#include "changes/commands/CommandBase.h"

#include <string>

namespace libraxis {

// What the lines of books, programs, extract entries and groups say about the
// entry; each command's field list names the ones its line carries.
struct EntryLineFields {
    std::string parentGroup;
    std::string directory;
    bool archive = false; // the container kind: an archive, or a directory
    std::string fileName;
    std::string parameters;     // programs
    FileType fileType = FileType::doc;
    std::string targetFileName; // extract single
    SecurityLevel securityLevel = SecurityLevel::ga;
    std::string description;
    std::string documentNumber;
    std::string revision;
    std::string cdromLabel;
    std::int32_t category = 0;
};

// The entry that a replace command replaces.
struct ReplacedEntry {
    int getEntryNumberToReplace() const { return lifNumberOrInvalid(entryToReplace); }
    std::string entryToReplace = "-1";
};

// Entries.
class AddBookCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddBookCmd, LIF_ADD_BOOK);
};
class ReplaceBookCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceBookCmd, LIF_REPLACE_BOOK);
};
class AddProgramCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddProgramCmd, LIF_ADD_PROGRAM);
};
class ReplaceProgramCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceProgramCmd, LIF_REPLACE_PROGRAM);
};
class AddExtractSingleCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddExtractSingleCmd, LIF_ADD_EXTRACT_SINGLE);
};
class ReplaceExtractSingleCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceExtractSingleCmd, LIF_REPLACE_EXTRACT_SINGLE);
};
class AddExtractGroupCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddExtractGroupCmd, LIF_ADD_EXTRACT_GROUP);
};
class ReplaceExtractGroupCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceExtractGroupCmd, LIF_REPLACE_EXTRACT_GROUP);
};
class AddGroupCmd final : public AddCommands, public EntryLineFields {
    LIBRAXIS_LIF_COMMAND(AddGroupCmd, LIF_ADD_GROUP);
};
class ReplaceGroupCmd final : public LIFCommands, public EntryLineFields, public ReplacedEntry {
    LIBRAXIS_LIF_COMMAND(ReplaceGroupCmd, LIF_REPLACE_GROUP);
};

// Deleting entries: the four share one line format.
struct DeletedEntryFields {
    std::string directory;
    std::string fileName;
};
class DeleteBookCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteBookCmd, LIF_DELETE_BOOK);
};
class DeleteProgramCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteProgramCmd, LIF_DELETE_PROGRAM);
};
// Written by their classes but never recognised by the change-file reader,
// which reads a line beginning with the words Delete Extract as Delete Entry.
class DeleteExtractSingleCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteExtractSingleCmd, LIF_DELETE_EXTRACT_SINGLE);
};
class DeleteExtractGroupCmd final : public DeleteCommands, public DeletedEntryFields {
    LIBRAXIS_LIF_COMMAND(DeleteExtractGroupCmd, LIF_DELETE_EXTRACT_GROUP);
};
class DeleteGroupCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteGroupCmd, LIF_DELETE_GROUP);
    std::string groupReference; // kept, not used when applying
};

class DeleteEntryCmd final : public DeleteCommands {
    LIBRAXIS_LIF_COMMAND(DeleteEntryCmd, LIF_DELETE_ENTRY);
};

// Edits and copies; each builds its title after reading.
class EditLBSEntryCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(EditLBSEntryCmd, LIF_EDIT_LBS_ENTRY);
    std::string fieldName;
    std::string newValue;
};
// `entryNumber` holds the source entry.
class CopyLBSEntryCmd final : public EditCommands {
    LIBRAXIS_LIF_COMMAND(CopyLBSEntryCmd, LIF_COPY_LBS_ENTRY);
    int getTargetEntryNumber() const { return lifNumberOrInvalid(targetEntryNumber); }
    std::string targetBookshelf;
    std::string targetEntryNumber;
};

} // namespace libraxis
