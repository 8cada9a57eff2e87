// The include matrix: which folders of src/ a folder may include, as the
// table in docs/architecture.md states it. The build already refuses a
// header of a folder a library does not link; this test names every
// offending line at once, rejects relative includes (which would get past
// the build's include directories), and keeps the table and the libraries
// of src/CMakeLists.txt in agreement. The file system is reached through
// platform::fileSystem() (which tests replace) everywhere but in platform/:
// <filesystem> and std::filesystem stay there.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {
namespace {

// Each folder and the folders it may include besides its own.
using IncludeMatrix = std::map<std::string, std::set<std::string>>;

constexpr std::string_view matrixHeading = "### The include matrix";
// The only folder that may use <filesystem>.
constexpr std::string_view fileSystemFolder = "platform";

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        result.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return result;
}

// The folder names quoted in a table cell: "`port/`, `common/`" gives port, common.
std::vector<std::string> quotedFolders(std::string_view cell)
{
    std::vector<std::string> folders;
    for (std::size_t open = cell.find('`'); open != std::string_view::npos; open = cell.find('`', open)) {
        const std::size_t close = cell.find('`', open + 1);
        if (close == std::string_view::npos)
            break;
        std::string_view name = cell.substr(open + 1, close - open - 1);
        if (!name.empty() && name.back() == '/')
            name.remove_suffix(1);
        folders.emplace_back(name);
        open = close + 1;
    }
    return folders;
}

// The table that follows the heading of the include matrix; empty when the
// document has none.
IncludeMatrix parseIncludeMatrix(std::string_view document)
{
    IncludeMatrix matrix;
    bool underHeading = false;
    int tableRow = 0;
    for (const std::string_view rawLine : lines(document)) {
        const std::string_view line = trimmed(rawLine);
        if (!underHeading) {
            underHeading = line == matrixHeading;
            continue;
        }
        if (line.empty() || line.front() != '|') {
            if (tableRow > 0)
                break; // the table has ended
            continue;
        }
        if (++tableRow <= 2)
            continue; // the column headings and the rule under them
        const std::string_view row = line.substr(1);
        const std::size_t bar = row.find('|');
        const std::vector<std::string> folder = quotedFolders(row.substr(0, bar));
        if (folder.size() != 1 || bar == std::string_view::npos)
            continue;
        const std::vector<std::string> allowed = quotedFolders(row.substr(bar + 1));
        matrix[folder.front()].insert(allowed.begin(), allowed.end());
    }
    return matrix;
}

struct SourceText {
    std::string path; // below src/: "changes/CommandProcessor.cpp"
    std::string text;
};

// The path an include line names, with its delimiter ('"' or '<'); nothing
// when the line is no include.
bool includedPath(std::string_view line, std::string_view& path, char& delimiter)
{
    line = trimmed(line);
    if (line.empty() || line.front() != '#')
        return false;
    line = trimmed(line.substr(1));
    if (line.substr(0, 7) != "include")
        return false;
    line = trimmed(line.substr(7));
    if (line.empty() || (line.front() != '"' && line.front() != '<'))
        return false;
    delimiter = line.front();
    const std::size_t end = line.find(delimiter == '"' ? '"' : '>', 1);
    if (end == std::string_view::npos)
        return false;
    path = line.substr(1, end - 1);
    return true;
}

std::string listed(const std::set<std::string>& folders)
{
    if (folders.empty())
        return "no other folder";
    std::string text;
    for (const std::string& folder : folders)
        text += (text.empty() ? "" : ", ") + folder + "/";
    return text;
}

bool isComment(std::string_view line)
{
    line = trimmed(line);
    return line.substr(0, 2) == "//" || line.substr(0, 1) == "*" || line.substr(0, 2) == "/*";
}

// One message per include of `files` that the matrix does not allow, naming
// the file and the line: an include of a folder its own folder may not use,
// of a folder of no row, or with "..". Outside platform/, also every include
// of <filesystem> and every use of std::filesystem (which a Qt header may
// bring in without the include).
std::vector<std::string> includeViolations(const IncludeMatrix& matrix, const std::vector<SourceText>& files)
{
    std::vector<std::string> violations;
    for (const SourceText& file : files) {
        const std::string where = "src/" + file.path;
        const std::string own = file.path.substr(0, file.path.find('/'));
        const auto row = matrix.find(own);
        if (row == matrix.end()) {
            violations.push_back(where + ": the folder " + own + "/ has no row in the include matrix");
            continue;
        }
        const std::vector<std::string_view> text = lines(file.text);
        for (std::size_t number = 1; number <= text.size(); ++number) {
            const std::string at = where + ":" + std::to_string(number) + ": ";
            std::string_view path;
            char delimiter = 0;
            if (!includedPath(text[number - 1], path, delimiter)) {
                if (own != fileSystemFolder && !isComment(text[number - 1]) &&
                    text[number - 1].find("std::filesystem") != std::string_view::npos)
                    violations.push_back(at + "std::filesystem is used outside platform/; use platform::fileSystem()");
                continue;
            }
            if (delimiter == '<' && path == "filesystem" && own != fileSystemFolder) {
                violations.push_back(at + "<filesystem> is included outside platform/; use platform::fileSystem()");
                continue;
            }
            const std::string quoted = delimiter == '"' ? '"' + std::string(path) + '"' : '<' + std::string(path) + '>';
            if (delimiter == '"' && (path.substr(0, 3) == "../" || path.find("/../") != std::string_view::npos)) {
                violations.push_back(at + "relative include " + quoted + "; name the folder instead");
                continue;
            }
            const std::size_t slash = path.find('/');
            if (slash == std::string_view::npos)
                continue; // a header beside the file, of its own folder
            const std::string folder(path.substr(0, slash));
            if (!matrix.count(folder)) {
                // Headers of the system and of other libraries come in angle brackets.
                if (delimiter == '"')
                    violations.push_back(at + quoted + " names no folder of the include matrix");
                continue;
            }
            if (folder != own && !row->second.count(folder))
                violations.push_back(at + own + "/ may not include " + folder + "/ (" + quoted + "); it may include " +
                                     listed(row->second));
        }
    }
    return violations;
}

// --- the checking on small cases -------------------------------------------------

const IncludeMatrix smallMatrix{{"low", {}}, {"mid", {"low"}}, {"top", {"mid", "low"}}};

TEST(IncludeMatrix, ViolationsNameTheFileAndTheLine)
{
    const struct {
        const char* name;
        SourceText file;
        std::vector<std::string> violations;
    } cases[] = {
        {"a folder below", {"top/A.cpp", "#include \"top/A.h\"\n#include \"mid/B.h\"\n"}, {}},
        {"its own folder only", {"low/A.cpp", "#include \"low/A.h\"\n#include <vector>\n"}, {}},
        {"a header beside the file", {"mid/A.cpp", "#include \"A.h\"\n"}, {}},
        {"system headers with a slash", {"mid/A.cpp", "#include <sys/stat.h>\n#include <QtCore/QString>\n"}, {}},
        {"a commented include", {"mid/A.cpp", "// #include \"top/T.h\"\n"}, {}},
        {"a folder above",
         {"mid/A.cpp", "#include \"mid/A.h\"\n#include \"top/T.h\"\n"},
         {"src/mid/A.cpp:2: mid/ may not include top/ (\"top/T.h\"); it may include low/"}},
        {"a folder beside, in angle brackets and spaced out",
         {"low/x/A.h", "#pragma once\n\n  #  include <mid/B.h>\n"},
         {"src/low/x/A.h:3: low/ may not include mid/ (<mid/B.h>); it may include no other folder"}},
        {"every offending line",
         {"low/A.cpp", "#include \"top/T.h\"\n#include \"low/B.h\"\n#include \"mid/M.h\"\n"},
         {"src/low/A.cpp:1: low/ may not include top/ (\"top/T.h\"); it may include no other folder",
          "src/low/A.cpp:3: low/ may not include mid/ (\"mid/M.h\"); it may include no other folder"}},
        {"a relative include, even of a folder below",
         {"top/A.cpp", "#include \"../low/L.h\"\n#include \"top/../mid/M.h\"\n"},
         {"src/top/A.cpp:1: relative include \"../low/L.h\"; name the folder instead",
          "src/top/A.cpp:2: relative include \"top/../mid/M.h\"; name the folder instead"}},
        {"a folder of no row", {"new/A.cpp", "#include \"low/L.h\"\n"},
         {"src/new/A.cpp: the folder new/ has no row in the include matrix"}},
        {"a quoted header of no folder", {"mid/A.cpp", "#include \"support/S.h\"\n"},
         {"src/mid/A.cpp:1: \"support/S.h\" names no folder of the include matrix"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(includeViolations(smallMatrix, {c.file}), c.violations);
    }
}

TEST(IncludeMatrix, OnlyThePlatformFolderUsesTheStandardFileSystem)
{
    const IncludeMatrix matrix{{"platform", {}}, {"ui", {"platform"}}};
    const struct {
        const char* name;
        SourceText file;
        std::vector<std::string> violations;
    } cases[] = {
        {"the platform folder", {"platform/F.cpp", "#include <filesystem>\nstd::filesystem::path p;\n"}, {}},
        {"the seam elsewhere", {"ui/A.cpp", "#include \"platform/FileSystem.h\"\n// not std::filesystem\n"}, {}},
        {"an include elsewhere", {"ui/A.cpp", "#include <vector>\n#include <filesystem>\n"},
         {"src/ui/A.cpp:2: <filesystem> is included outside platform/; use platform::fileSystem()"}},
        {"a use without the include", {"ui/A.cpp", "#include <QFile>\n  auto n = std::filesystem::path(x);\n"},
         {"src/ui/A.cpp:2: std::filesystem is used outside platform/; use platform::fileSystem()"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(includeViolations(matrix, {c.file}), c.violations);
    }
}

TEST(IncludeMatrix, TheTableIsReadFromUnderItsHeadingOnly)
{
    const std::string document = "# Doc\n\n| folder | may include |\n|---|---|\n| `other/` | `x/` |\n\n" +
                                 std::string(matrixHeading) +
                                 "\n\nSome words.\n\n| folder | may include, besides its own |\n|---|---|\n"
                                 "| `low/` | — |\n| `mid/` | `low/` |\n| `top/` | `mid/`, `low/` |\n\n"
                                 "| `later/` | `low/` |\n";
    EXPECT_EQ(parseIncludeMatrix(document), smallMatrix);
    EXPECT_TRUE(parseIncludeMatrix("| `low/` | — |\n").empty());
}

// --- the sources and the build ---------------------------------------------------

const std::string sourceRoot = LIBRAXIS_SOURCE;

IncludeMatrix documentedMatrix()
{
    return parseIncludeMatrix(test::readFile(sourceRoot + "/docs/architecture.md"));
}

TEST(IncludeMatrix, EveryIncludeUnderSrcIsAllowed)
{
    const IncludeMatrix matrix = documentedMatrix();
    ASSERT_FALSE(matrix.empty()) << "no table under \"" << matrixHeading << "\" in docs/architecture.md";
    std::vector<SourceText> files;
    const std::filesystem::path src = sourceRoot + "/src";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp"))
            files.push_back({entry.path().lexically_relative(src).generic_string(), test::readFile(entry.path())});
    }
    ASSERT_GT(files.size(), 100u) << "the sources were not found in " << src;
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    for (const std::string& violation : includeViolations(matrix, files))
        ADD_FAILURE() << violation;
}

// The calls `name(...)` of a CMake file, each as its words, comments left out.
std::vector<std::vector<std::string>> cmakeCalls(const std::string& text, std::string_view name)
{
    std::string code;
    for (const std::string_view line : lines(text))
        code += std::string(line.substr(0, line.find('#'))) + '\n';
    std::vector<std::vector<std::string>> calls;
    const std::string opening = std::string(name) + "(";
    for (std::size_t at = code.find(opening); at != std::string::npos; at = code.find(opening, at + 1)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(code[at - 1])) || code[at - 1] == '_'))
            continue; // the end of a longer name
        const std::size_t start = at + opening.size();
        std::istringstream words(code.substr(start, code.find(')', start) - start));
        std::vector<std::string> call;
        for (std::string word; words >> word;)
            call.push_back(word);
        calls.push_back(call);
    }
    return calls;
}

// What the build lets each folder include: the folders of the libraries its
// target links, directly or through them (a folder's library is
// libraxis_<folder>; a folder with a CMakeLists.txt of its own names its
// program or plug-in there).
IncludeMatrix builtMatrix()
{
    std::map<std::string, std::string> folderOfTarget;
    std::map<std::string, std::set<std::string>> links;
    auto read = [&](const std::string& file, const std::string& folderOfFile) {
        const std::string text = test::readFile(file);
        for (const auto& call : cmakeCalls(text, "libraxis_layer")) {
            folderOfTarget["libraxis_" + call.at(0)] = call.at(0);
            bool uses = false;
            for (const std::string& word : call) {
                if (word == "USES" || word == "LIBS" || word == "SUBFOLDERS")
                    uses = word == "USES";
                else if (uses)
                    links["libraxis_" + call.at(0)].insert("libraxis_" + word);
            }
        }
        for (const auto& call : cmakeCalls(text, "add_executable")) {
            // A program of src/CMakeLists.txt belongs to the folder of its
            // first source (the text reader, indexing/textreader/...).
            std::string folder = folderOfFile;
            const std::string sourceDir = "${CMAKE_CURRENT_SOURCE_DIR}/";
            if (folder.empty() && call.size() > 1 && call[1].rfind(sourceDir, 0) == 0)
                folder = call[1].substr(sourceDir.size(), call[1].find('/', sourceDir.size()) - sourceDir.size());
            folderOfTarget[call.at(0)] = folder;
        }
        // A plug-in built in a folder of its own (the search component).
        if (!folderOfFile.empty())
            for (const auto& call : cmakeCalls(text, "add_library"))
                folderOfTarget[call.at(0)] = folderOfFile;
        for (const auto& call : cmakeCalls(text, "target_link_libraries"))
            for (std::size_t i = 1; i < call.size(); ++i)
                if (call[i].rfind("libraxis_", 0) == 0)
                    links[call.at(0)].insert(call[i]);
    };
    read(sourceRoot + "/src/CMakeLists.txt", "");
    for (const auto& entry : std::filesystem::directory_iterator(sourceRoot + "/src"))
        if (std::filesystem::exists(entry.path() / "CMakeLists.txt"))
            read((entry.path() / "CMakeLists.txt").string(), entry.path().filename().string());

    IncludeMatrix matrix;
    for (const auto& [target, folder] : folderOfTarget) {
        std::set<std::string> reached;
        std::vector<std::string> pending{target};
        while (!pending.empty()) {
            const std::string next = pending.back();
            pending.pop_back();
            for (const std::string& linked : links[next])
                if (reached.insert(linked).second)
                    pending.push_back(linked);
        }
        std::set<std::string>& allowed = matrix[folder];
        for (const std::string& linked : reached)
            if (const auto found = folderOfTarget.find(linked); found != folderOfTarget.end() && found->second != folder)
                allowed.insert(found->second);
    }
    return matrix;
}

TEST(IncludeMatrix, TheTableIsWhatTheLibrariesOfTheBuildLink)
{
    const IncludeMatrix built = builtMatrix();
    ASSERT_TRUE(built.count("text") && built.count("tools") && built.count("startup"));
    const IncludeMatrix documented = documentedMatrix();
    std::set<std::string> folders;
    for (const IncludeMatrix* matrix : {&built, &documented})
        for (const auto& [folder, allowed] : *matrix)
            folders.insert(folder);
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder + "/");
        ASSERT_TRUE(documented.count(folder)) << "no row in the table";
        ASSERT_TRUE(built.count(folder)) << "no library or program of the build";
        EXPECT_EQ(listed(documented.at(folder)), listed(built.at(folder))) << "the table, then the build";
    }
}

} // namespace
} // namespace libraxis
