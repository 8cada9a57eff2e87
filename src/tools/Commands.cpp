/*
 * Keeps the table of lxstool commands, picks the one to run and provides the shared error output.
 * CommandRegistration objects fill the table through registry() while static objects are
 * constructed, so it is complete before runCommand searches it. runCommand answers the help,
 * manual page and completion options itself and passes everything else to the matching command
 * without its name. The help, the manual page and the bash completion are all generated from
 * commands(), so a newly registered command appears in them without further edits. The commands
 * defined here deal with texts, error messages and branding values.
 */
#include "tools/Commands.h"

#include "common/Branding.h"
#include "common/CommandLineManual.h"
#include "common/ErrorCodes.h"
#include "common/FileSizeLimits.h"
#include "common/ResourceTexts.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <iostream>
#include <sys/stat.h>

namespace libraxis::tools {
namespace {

// Accepts a string only if all of it is a decimal number that fits. from_chars skips no blanks and
// takes no sign for an unsigned type, so "12" gives 12, while "-1", " 12" and "12x" are refused,
// the last because parsing stops before the end.
bool parseNumber(const std::string& text, unsigned long& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

std::vector<Command>& registry()
{
    // A local static is constructed on first use. Registrations in other source files run in no
    // fixed order between files, so a plain global vector might not exist yet when the first of
    // them pushes into it.
    static std::vector<Command> list;
    return list;
}

// The result points into the registry's vector, so it holds only until a further registration
// makes the vector grow. Null means that no command has exactly this name.
const Command* findCommand(std::string_view name)
{
    for (const Command& command : registry())
        if (command.name == name)
            return &command;
    return nullptr;
}

ManualPage manual()
{
    ManualPage page;
    page.name = "lxstool";
    page.summary = "the documentation library's files and installation from the command line";
    page.synopsis = {"COMMAND [ARGUMENTS]", "--help | --man"};
    ManualSection description{
        "DESCRIPTION",
        {"lxstool reads, checks and rewrites the library's files (bookshelves, settings, change files, identity, "
         "release and favorites files, package archives), applies change files, searches and indexes the search "
         "database, and opens entries, for scripts, administrators and tests.",
         "Inputs must be regular files no larger than their format allows. An output that is a regular file, or "
         "missing, is replaced atomically; a FIFO or a character device (such as /dev/stdout) is written "
         "through."},
        {}};
    ManualSection list{"COMMANDS", {}, {}};
    // The separating space is added only when there are arguments to show: "text" becomes "text
    // ID", while "help" stays as it is.
    for (const Command& command : commands())
        list.items.push_back({std::string(command.name) + (command.usage.empty() ? "" : " ") +
                                  std::string(command.usage),
                              std::string(command.summary)});
    page.sections = {
        description,
        list,
        {"ENVIRONMENT", {}, environmentManual()},
        {"EXIT STATUS",
         {},
         {{"0", "success"},
          {"1", "the operation failed; standard error says \"error CODE: TEXT\""},
          {"2", "a usage error"}}},
        {"SEE ALSO", {"libraxis(1)"}, {}},
    };
    return page;
}

int printHelp(std::ostream& out)
{
    out << helpText(manual());
    return exitOk;
}

// Completes command names, then file names, for bash.
std::string bashCompletion()
{
    std::string names;
    for (const Command& command : commands())
        names += (names.empty() ? "" : " ") + std::string(command.name);
    return "# bash completion for lxstool\n"
           "_lxstool()\n"
           "{\n"
           "    local current=${COMP_WORDS[COMP_CWORD]}\n"
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "        COMPREPLY=($(compgen -W \"" + names + " --help --man\" -- \"$current\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$current\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _lxstool lxstool\n";
}

int textCommand(const Args& args)
{
    unsigned long id = 0;
    // The count is tested first, which keeps args[0] from being read when there is none.
    // Dereferencing findCommand is fine here because "text" is registered further down in this
    // same file.
    if (args.size() != 1 || !parseNumber(args[0], id))
        return usageError(*findCommand("text"));
    if (!ResourceTexts::program().contains(id)) {
        std::cerr << "lxstool: there is no text " << id << '\n';
        return exitFailed;
    }
    std::cout << ResourceTexts::program().text(id) << '\n';
    return exitOk;
}

int errorCommand(const Args& args)
{
    unsigned long code = 0;
    // Codes end at 65535: 65535 is looked up, 65536 is answered as a usage error before the cast
    // to ErrorCodes.
    if (args.size() != 1 || !parseNumber(args[0], code) || code > 0xFFFF)
        return usageError(*findCommand("error"));
    std::cout << ErrorAsString(static_cast<ErrorCodes>(code)) << '\n';
    return exitOk;
}

// Works on a copy of the program in memory and writes OUT as the last step, so each earlier
// failure returns with OUT untouched. A wrong value name counts as a usage error (2); unreadable
// input, a value that is too long or a missing block counts as a failed operation (1).
int brandCommand(const Args& args)
{
    if (args.size() != 4)
        return usageError(*findCommand("brand"));
    const std::string& in = args[0];
    const std::string& out = args[1];
    const std::string& name = args[2];
    const std::string& value = args[3];

    const auto field = findBrandingField(name);
    if (!field) {
        std::cerr << "lxstool: unknown branding value " << name
                  << "; use PRODUCTNAME, PROGRAMNAME, VENDORNAME, OWNERNAME, COMPANYNAME or CONTACTNAME\n";
        return exitUsage;
    }
    std::string image;
    struct stat info;
    // stat supplies the mode bits needed for the output further down; the read is bounded by the
    // size limit for programs.
    if (::stat(in.c_str(), &info) != 0 || platform::readWholeFile(in, image, fileSizeLimit::program) != 0) {
        std::cerr << "lxstool: cannot read " << in << '\n';
        return exitFailed;
    }
    switch (patchBrandingValue(image, name, value)) {
    case BrandResult::Ok:
        break;
    case BrandResult::TooLong:
        std::cerr << "lxstool: the value for " << field->name << " is " << value.size()
                  << " characters long; at most " << field->longestValue() << " fit\n";
        return exitFailed;
    case BrandResult::NoBlock:
        std::cerr << "lxstool: " << in << " holds no branding block, or more than one\n";
        return exitFailed;
    case BrandResult::UnknownName:
        return exitUsage;
    }
    // The copy keeps the input's permissions, so that a branded program stays executable.
    if (platform::fileSystem().writeFileWithPermissions(out, image, info.st_mode & 07777) != 0) {
        std::cerr << "lxstool: cannot write " << out << '\n';
        return exitFailed;
    }
    return exitOk;
}

int brandingCommand(const Args& args)
{
    if (!args.empty())
        return usageError(*findCommand("branding"));
    for (const BrandingField& field : brandingFields)
        std::cout << field.name << '\t' << brandingValue(field.value) << '\n';
    return exitOk;
}

const CommandRegistration textRegistration{{"text", "ID", "print the numbered text ID", textCommand}};
const CommandRegistration errorRegistration{{"error", "CODE", "print the message of error code CODE", errorCommand}};
const CommandRegistration brandRegistration{
    {"brand", "IN OUT NAME VALUE", "copy a built binary with one branding value replaced", brandCommand}};
const CommandRegistration brandingRegistration{
    {"branding", "", "print this program's branding values", brandingCommand}};
const CommandRegistration helpRegistration{{"help", "", "print this help", [](const Args&) { return printHelp(std::cout); }}};

} // namespace

CommandRegistration::CommandRegistration(Command command)
{
    registry().push_back(std::move(command));
}

// Sorts a copy, which leaves the registry in registration order and keeps pointers from
// findCommand on their entries.
std::vector<Command> commands()
{
    std::vector<Command> list = registry();
    std::sort(list.begin(), list.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
    return list;
}

int reportError(unsigned code)
{
    std::cerr << "error " << code << ": " << ErrorAsString(static_cast<ErrorCodes>(code)) << '\n';
    return exitFailed;
}

int usageError(const Command& command)
{
    std::cerr << "usage: lxstool " << command.name << ' ' << command.usage << '\n';
    return exitUsage;
}

// Expects the arguments without the program's own name, so args[0] is the command. With no
// arguments the help goes to standard error with status 2; when asked for, it goes to standard
// output with status 0.
int runCommand(const Args& args)
{
    if (args.empty()) {
        printHelp(std::cerr);
        return exitUsage;
    }
    const std::string& name = args[0];
    if (name == "--help" || name == "-h")
        return printHelp(std::cout);
    if (name == "--man") {
        std::cout << manPageSource(manual(), LIBRAXIS_VERSION);
        return exitOk;
    }
    if (name == "--bash-completion") {
        std::cout << bashCompletion();
        return exitOk;
    }
    const Command* command = findCommand(name);
    if (!command) {
        std::cerr << "lxstool: unknown command '" << name << "'; run 'lxstool help' for the list\n";
        return exitUsage;
    }
    // The command sees only what follows its name: {"text", "12"} reaches textCommand as {"12"}.
    return command->run(Args(args.begin() + 1, args.end()));
}

} // namespace libraxis::tools
