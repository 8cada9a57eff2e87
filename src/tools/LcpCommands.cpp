// lxstool lcp: the package archive operations for scripts and administrators.
// Archive and file paths are native paths; member names are given as stored,
// with `\` separators.

#include "tools/Commands.h"

#include "release/LcpFile.h"

#include <iostream>
#include <sstream>
#include <string_view>
#include <sys/stat.h>

namespace libraxis::tools {
namespace {

// Declared early because lcpCommand stores it, while the functions that run calls need lcpCommand
// for their usage message.
int run(const Args& args);

const Command lcpCommand{
    "lcp",
    "create ARCHIVE FILE... | add ARCHIVE FILE... [--keep-path] | list ARCHIVE | details ARCHIVE | "
    "extract ARCHIVE MEMBER DEST [--to-file] | extract-all ARCHIVE DIR | extract-except ARCHIVE DIR MEMBER | "
    "delete ARCHIVE MEMBER | listfile ARCHIVE PATH | add-tree ARCHIVE PATTERN",
    "create, list, extract and change package archives (.lcp)", run};
// Copies lcpCommand, so it must stay below it: objects in one source file are initialised in the
// order they are written.
const CommandRegistration registration{lcpCommand};

int usage()
{
    return usageError(lcpCommand);
}

// Removes the option from the arguments; true when it was there.
bool takeOption(Args& args, std::string_view option)
{
    // Every occurrence goes, at whatever position, so repeating an option does no harm. A file
    // with exactly that name has to be given differently, for example as ./--keep-path.
    return std::erase(args, std::string(option)) > 0;
}

int result(ErrorCodes code)
{
    return code == NoError ? exitOk : reportError(code);
}

// Opens the archive and runs `action` on it; a failure to open is reported.
template <typename Action>
int withArchive(const std::string& path, bool readOnly, Action action)
{
    LXSCompressedFile archive;
    if (const ErrorCodes code = archive.Open(path.c_str(), readOnly ? 1 : 0); code != NoError)
        return reportError(code);
    return action(archive);
}

// Stops at the first file that fails and reports its code; the files after it are not tried, and
// those before it have already been passed to the archive.
int addFiles(LXSCompressedFile& archive, const Args& files, int keepPath)
{
    for (const std::string& file : files)
        if (const ErrorCodes code = archive.AddFile(file.c_str(), keepPath); code != NoError)
            return reportError(code);
    return exitOk;
}

int create(const Args& args)
{
    // At least one file is required next to the archive name, since an archive without members
    // could not be opened again.
    if (args.size() < 2)
        return usage();
    LXSCompressedFile archive;
    if (const ErrorCodes code = archive.Create(args[0].c_str()); code != NoError)
        return reportError(code);
    return addFiles(archive, Args(args.begin() + 1, args.end()), 0);
}

// Takes its arguments by value because takeOption edits them. The option is removed before
// counting: {"a.lcp", "--keep-path"} shrinks to one argument and is a usage error instead of
// adding a file of that name.
int add(Args args)
{
    const int keepPath = takeOption(args, "--keep-path") ? 1 : 0;
    if (args.size() < 2)
        return usage();
    // Capturing by reference is fine because withArchive runs the action before it returns, while
    // args and keepPath still exist.
    return withArchive(args[0], false, [&](LXSCompressedFile& archive) {
        return addFiles(archive, Args(args.begin() + 1, args.end()), keepPath);
    });
}

int list(const Args& args, bool detailed)
{
    if (args.size() != 1)
        return usage();
    // Opened read-only, as in the other subcommands that leave the archive's members alone; add
    // and delete pass false. Once the archive is open, listing reports success.
    return withArchive(args[0], true, [detailed](LXSCompressedFile& archive) {
        if (detailed)
            archive.DetailedViewFiles(std::cout);
        else
            archive.ViewFiles(std::cout);
        return exitOk;
    });
}

// After the option is taken out, the three arguments are archive, member and destination, in this
// order.
int extract(Args args)
{
    const int toFile = takeOption(args, "--to-file") ? 1 : 0;
    if (args.size() != 3)
        return usage();
    return withArchive(args[0], true, [&](LXSCompressedFile& archive) {
        return result(archive.ExtractFile(args[1].c_str(), args[2].c_str(), toFile));
    });
}

int extractAll(const Args& args)
{
    if (args.size() != 2)
        return usage();
    return withArchive(args[0], true, [&](LXSCompressedFile& archive) {
        return result(archive.ExtractAllFiles(args[1].c_str()));
    });
}

int extractExcept(const Args& args)
{
    if (args.size() != 3)
        return usage();
    return withArchive(args[0], true, [&](LXSCompressedFile& archive) {
        return result(archive.ExtractAllFilesExcept(args[1].c_str(), args[2].c_str()));
    });
}

int remove(const Args& args)
{
    if (args.size() != 2)
        return usage();
    return withArchive(args[0], false, [&](LXSCompressedFile& archive) {
        return result(archive.DeleteFile(args[1].c_str()));
    });
}

int listFile(const Args& args)
{
    if (args.size() != 2)
        return usage();
    return withArchive(args[0], true, [&](LXSCompressedFile& archive) {
        // The list file has no result code: a message means that neither it
        // nor List.lst could be written.
        std::ostringstream messages;
        archive.BuildListFile(args[1].c_str(), messages);
        std::cerr << messages.str();
        return messages.str().empty() ? exitOk : exitFailed;
    });
}

// Adds to an existing archive, or creates it when there is no such file yet
// (an archive created without members is an empty file, which cannot be opened).
int addTree(const Args& args)
{
    if (args.size() != 2)
        return usage();
    LXSCompressedFile archive;
    struct stat info;
    // Checks the name that archiveNameForOpen makes of the argument, which may differ from what
    // was typed; testing the raw argument could choose Create for an archive that is already
    // there.
    const bool exists = ::stat(archiveNameForOpen(args[0]).c_str(), &info) == 0;
    const ErrorCodes opened = exists ? archive.Open(args[0].c_str(), 0) : archive.Create(args[0].c_str());
    if (opened != NoError)
        return reportError(opened);
    return result(Recurse(archive, args[1], std::cout));
}

// Chooses the subcommand and drops its name. For "lcp list a.lcp", runCommand removes "lcp", this
// function removes "list", and list receives {"a.lcp"}, so args[0] is the archive in each
// subcommand. An unknown name ends in the usage message with status 2.
int run(const Args& args)
{
    if (args.empty())
        return usage();
    const std::string& sub = args[0];
    const Args rest(args.begin() + 1, args.end());
    if (sub == "create")
        return create(rest);
    if (sub == "add")
        return add(rest);
    if (sub == "list")
        return list(rest, false);
    if (sub == "details")
        return list(rest, true);
    if (sub == "extract")
        return extract(rest);
    if (sub == "extract-all")
        return extractAll(rest);
    if (sub == "extract-except")
        return extractExcept(rest);
    if (sub == "delete")
        return remove(rest);
    if (sub == "listfile")
        return listFile(rest);
    if (sub == "add-tree")
        return addTree(rest);
    return usage();
}

} // namespace
} // namespace libraxis::tools
