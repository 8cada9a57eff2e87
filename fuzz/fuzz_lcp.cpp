// Reads arbitrary bytes as a package archive and does what a downloaded
// package meets: open, list, find, extract every member, add one, delete one.
// Checks that extraction never writes outside its destination nor more than
// the archive's compressed data can decode to, that an archive that opened
// still opens after an add with its members unchanged, and that an archive
// rebuilt by a delete opens again with the remaining members unchanged.
#include "release/LcpFile.h"
#include "release/LcpIntegrity.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A directory of this process's own, removed at exit.
class WorkDirectory {
public:
    WorkDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "fuzz_lcp.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~WorkDirectory()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

const fs::path& workDirectory()
{
    static const WorkDirectory dir;
    return dir.path();
}

std::uint64_t bytesBelow(const fs::path& dir)
{
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

// Extracts every member below root/dest; anything else appearing below root
// escaped. All members together decode to no more than the whole archive
// could if it were one stream.
void extractEverything(libraxis::LXSCompressedFile& archive, const fs::path& root, std::size_t archiveSize)
{
    fs::create_directories(root / "dest");
    archive.ExtractAllFiles((root / "dest").c_str());
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename() != "dest")
            __builtin_trap(); // a member left its destination
    if (bytesBelow(root / "dest") > libraxis::lcp::largestExplodedSize(static_cast<std::uint32_t>(archiveSize)))
        __builtin_trap(); // more output than the data can hold
    fs::remove_all(root);
}

// Adds a small file to a copy; the copy must open again with one more member
// and the others unchanged (an add never writes over the header or a member).
void addOneMember(const std::string& path, const fs::path& dir)
{
    const std::string copy = (dir / "added.lcp").string();
    const std::string source = (dir / "new-member.txt").string();
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    std::ofstream(source) << "a member added to a downloaded archive\n";

    libraxis::LXSCompressedFile archive;
    if (archive.Open(copy.c_str(), 0) != libraxis::NoError)
        __builtin_trap(); // the copy of an archive that opened
    const std::vector<libraxis::FileInfo> before = archive.members();
    if (archive.AddFile(source.c_str(), 0) == libraxis::NoError) {
        libraxis::LXSCompressedFile extended;
        if (extended.Open(copy.c_str(), 1) != libraxis::NoError || extended.members().size() != before.size() + 1
            || !std::equal(before.begin(), before.end(), extended.members().begin()))
            __builtin_trap(); // the add damaged the archive
    }
    fs::remove(copy);
    fs::remove(source);
}

void deleteFirstMember(const std::string& path)
{
    libraxis::LXSCompressedFile archive;
    if (archive.Open(path.c_str(), 0) != libraxis::NoError || archive.members().empty())
        return;
    std::vector<libraxis::FileInfo> expected = archive.members();
    const std::string name = expected.front().name;
    if (archive.DeleteFile(name.c_str()) != libraxis::NoError)
        return;
    expected.erase(expected.begin());

    libraxis::LXSCompressedFile rebuilt;
    if (rebuilt.Open(path.c_str(), 1) != libraxis::NoError || rebuilt.members().size() != expected.size())
        __builtin_trap(); // the rebuilt archive does not open whole
    for (std::size_t i = 0; i < expected.size(); ++i) {
        expected[i].offset = rebuilt.members()[i].offset;
        if (rebuilt.members()[i] != expected[i])
            __builtin_trap(); // a member other than the deleted one changed
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& dir = workDirectory();
    const std::string path = (dir / "in.lcp").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    libraxis::LXSCompressedFile archive;
    if (archive.Open(path.c_str(), 1) == libraxis::NoError) {
        std::ostringstream sink;
        archive.ViewFiles(sink);
        archive.DetailedViewFiles(sink);
        archive.BuildListFile((dir / "list.lst").c_str(), sink);
        int found = 0;
        if (!archive.members().empty())
            archive.FindFile(archive.members().back().name.c_str(), found);
        extractEverything(archive, dir / "root", size);
        archive.Close();
        addOneMember(path, dir);
        deleteFirstMember(path);
    }
    fs::remove(path);
    fs::remove(dir / "list.lst");
    return 0;
}
