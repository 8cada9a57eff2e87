/*
 * Drives the archive class through real files in temporary directories: creating, adding, opening,
 * extracting, deleting and listing, with sound and with damaged archives. Most damaged inputs come
 * from craftArchive, which joins a 22-byte header, the members' data and a directory of 284-byte
 * records; DclStreamWriter supplies compressed streams bit by bit. Results are checked on both
 * sides, through the class's return codes and member list and through the bytes and directory
 * trees on disk. The scoped helpers change state of the whole process, such as the file size limit
 * and the current directory, and put it back when they go out of scope, so their place in a block
 * decides which calls they affect.
 */
#include <gtest/gtest.h>

#include "release/LcpFile.h"
#include "release/LcpIntegrity.h"
#include "support/TestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace libraxis {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;

// ------------------------------------------------------------------ fixtures
//
// Archives are crafted byte by byte here, independently of the class's own
// serializer, so a layout fault cannot hide behind a matching reader.

std::string le32(std::uint32_t value)
{
    // Shifting makes the byte order independent of the machine: 2001 = 0x7D1 gives D1 07 00 00.
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Counterpart of le32. A position past the end throws from at(), which fails the test instead of
// reading stray memory. The step through unsigned char matters for bytes from 0x80 up: a signed
// char would be widened with ones and spoil the higher bytes.
std::uint32_t readLe32(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes.at(at + i))) << (8 * i);
    return value;
}

// Archives record this CRC over the compressed bytes, not over the original content. For no data
// it is 0, which is what an empty member has to carry.
std::uint32_t crcOf(const std::string& data)
{
    return static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// A DCL implode stream made by another implementation (the published example,
// binary literals, 1024-byte dictionary).
const std::string aiaiStream("\x00\x04\x82\x24\x25\x8f\x80\x7f", 8);
// The 13 bytes the 8-byte stream above expands to. The stream's length is given explicitly there
// because it begins with a zero byte, at which a plain C string would end.
const std::string aiaiText = "AIAIAIAIAIAIA";

// Writes DCL implode streams token by token (bits from the least significant).
class DclStreamWriter {
public:
    // Binary literals; a dictionary of 1024 (4 bits), 2048 (5) or 4096 (6) bytes.
    explicit DclStreamWriter(unsigned dictionaryBits = 6) : dictionaryBits_(dictionaryBits)
    {
        // The two header bytes of a stream: literal mode 0, then the dictionary bits. They go
        // straight to bytes_, ahead of the bits that put() collects.
        bytes_ += '\0';
        bytes_ += static_cast<char>(dictionaryBits);
    }
    // A literal takes 9 bits, a 0 flag and the byte itself. Returning the writer lets calls be
    // chained.
    DclStreamWriter& literal(unsigned char byte)
    {
        put(0, 1);
        put(byte, 8);
        return *this;
    }
    // Copies the previous byte 518 times: the longest match, distance 1.
    DclStreamWriter& repeatLast518()
    {
        // Needs at least one literal before it, since distance 1 points at the byte just written.
        // The token takes 1 + 7 + 8 + 2 bits plus the dictionary bits: 22 for a 1024-byte
        // dictionary, 24 for 4096.
        put(1, 1);
        put(0, 7);   // length code 15 (base 264)
        put(254, 8); // + 254 = 518
        put(3, 2);   // distance code 0
        put(0, dictionaryBits_); // low distance bits: distance 1
        return *this;
    }
    // Call it once and last: the leftover bits are copied out but not cleared, so tokens added
    // afterwards would not line up.
    std::string finish()
    {
        put(1, 1);
        put(0, 7);
        put(255, 8); // length 519: the end of the stream
        // An unfinished byte is written with its unused high bits still 0. When the end code
        // happens to close a byte, nothing is left and no extra byte may be added.
        if (count_ > 0)
            bytes_ += static_cast<char>(bits_);
        return bytes_;
    }

private:
    // Collects n bits in bits_, lowest first, and moves them to bytes_ whenever 8 are together.
    // put(254, 8) adds a 0 followed by seven ones. Between calls count_ stays between 0 and 7, so
    // tokens may start at any bit.
    void put(unsigned value, int n)
    {
        for (int i = 0; i < n; ++i) {
            bits_ |= ((value >> i) & 1u) << count_;
            if (++count_ == 8) {
                bytes_ += static_cast<char>(bits_);
                bits_ = 0;
                count_ = 0;
            }
        }
    }
    // Written to the header and also used as the number of low distance bits in a match; the two
    // have to agree for the stream to be decodable.
    unsigned dictionaryBits_;
    std::string bytes_;
    unsigned bits_ = 0;
    int count_ = 0;
};

// Describes one directory record and its data. While an optional field is empty the archive
// records the true value; setting it makes the record lie about the data, which is how the damaged
// cases are built. The with and at functions return changed copies, so they can be chained on a
// temporary inside a table.
struct CraftedMember {
    std::string name;
    std::string data; // compressed
    std::uint32_t size = 0;
    std::optional<std::uint32_t> crc;            // default: the CRC of `data`
    std::optional<std::uint32_t> offset;         // default: where `data` lies
    std::optional<std::uint32_t> compressedSize; // default: data.size()
    std::uint32_t time = 1000000000;

    CraftedMember withCrc(std::uint32_t value) const { return with(&CraftedMember::crc, value); }
    // Written out because with() takes a pointer to an optional field, and size is a plain number:
    // the size before compression cannot be derived from the data.
    CraftedMember withSize(std::uint32_t value) const
    {
        CraftedMember copy = *this;
        copy.size = value;
        return copy;
    }
    CraftedMember atOffset(std::uint32_t value) const { return with(&CraftedMember::offset, value); }
    CraftedMember withCompressedSize(std::uint32_t value) const { return with(&CraftedMember::compressedSize, value); }

private:
    // The pointer to member picks which optional field is overridden, so the three callers share
    // one copy-and-set body.
    CraftedMember with(std::optional<std::uint32_t> CraftedMember::*field, std::uint32_t value) const
    {
        CraftedMember copy = *this;
        copy.*field = value;
        return copy;
    }
};

// The size is stored as given and not compared with what the stream produces, so a test can state
// a wrong one: 12 or 14 for the 13-byte text, for example.
CraftedMember member(std::string name, std::string data, std::uint32_t size)
{
    CraftedMember m;
    m.name = std::move(name);
    m.data = std::move(data);
    m.size = size;
    return m;
}

// One record is 4 + 260 + 5 × 4 = 284 bytes: data offset at 0, name at 4, modification time at
// 264, access time at 268, compressed size at 272, original size at 276 and CRC at 280. The tests
// that read or patch records rely on these positions.
std::string fileInfoBytes(const CraftedMember& m, std::uint32_t offset)
{
    std::string name = m.name;
    // Fills the name field with zeros to its fixed width. A name of 260 characters or more would
    // leave no terminating zero.
    name.resize(260, '\0');
    return le32(m.offset.value_or(offset)) + name + le32(m.time) + le32(m.time + 7)
        + le32(m.compressedSize.value_or(static_cast<std::uint32_t>(m.data.size()))) + le32(m.size)
        + le32(m.crc.value_or(crcOf(m.data)));
}

std::string craftArchive(const std::vector<CraftedMember>& members, std::uint32_t version = 2)
{
    std::string data, directory;
    // The header takes 10 bytes of signature and three 32-bit numbers, 22 in all, so the first
    // data lies there.
    std::uint32_t offset = 22;
    for (const CraftedMember& m : members) {
        directory += fileInfoBytes(m, offset);
        data += m.data;
        // Advances by the real data length even where a record claims another offset or size, so
        // the header still points at the true directory. Two 8-byte members lie at 22 and 30, and
        // the directory starts at 38.
        offset += static_cast<std::uint32_t>(m.data.size());
    }
    return "LXSLCP    " + le32(version) + le32(static_cast<std::uint32_t>(members.size())) + le32(offset) + data
        + directory;
}

CraftedMember aiaiMember(std::string name)
{
    return member(std::move(name), aiaiStream, 13);
}

std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

// Text runs and random stretches: both the coded and the literal paths of the codec.
std::string mixedBytes(std::size_t size, unsigned seed)
{
    std::string bytes;
    std::mt19937 generator(seed);
    // Random stretches are 200 to 3199 bytes long. The loop may overshoot, and the final cut makes
    // the length exact.
    while (bytes.size() < size) {
        if (generator() % 2)
            bytes += "The library keeps its books on shelves; every shelf has a data file.\n";
        else
            bytes += randomBytes(200 + generator() % 3000, generator());
    }
    bytes.resize(size);
    return bytes;
}

void setTimes(const std::string& path, std::uint32_t seconds)
{
    // The access time comes first and lies 5 seconds after the modification time, so a writer that
    // mixed up the two would be noticed. The 0 flag follows links.
    const struct timespec times[2] = {{seconds + 5, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Returns -1 when the path cannot be examined, for example because the file is missing.
std::int64_t modifyTimeOf(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mtime : -1;
}

// Every path below `dir`, relative and sorted; links are listed, not followed.
std::vector<std::string> tree(const std::string& dir)
{
    // The iterator gives entries in no particular order, hence the sort. It compares bytes, so
    // capitals come before small letters: "PKG0001.LIF" stands before "doc". A missing `dir`
    // throws, so tests whose extraction may create nothing make the directory first.
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        paths.push_back(fs::relative(entry.path(), dir).string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Keeps the order of the directory, unlike tree(), because the order of members is part of what is
// tested.
std::vector<std::string> memberNames(const LXSCompressedFile& archive)
{
    std::vector<std::string> names;
    for (const FileInfo& m : archive.members())
        names.push_back(m.name);
    return names;
}

// Makes writes past `bytes` fail with EFBIG, as a full disk would, for one scope.
class FileSizeLimit {
public:
    // The limit holds for the whole process and for each file it writes, so the scope should
    // contain just the call under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // By default SIGXFSZ ends the process at the first write past the limit; ignored, it lets
        // the write fail with EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        // Copying the old values keeps the hard limit. An ordinary user may raise the soft limit
        // again up to the hard one, but could not undo a lowered hard limit.
        struct rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is lifted before the old handler returns, so there is no moment in which an
    // oversized write could kill the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    struct rlimit previous_;
    void (*previousHandler_)(int);
};

// Runs the test in another current directory.
class ScopedCurrentDirectory {
public:
    // Remembers the old directory before it changes to the new one. Declare it after the TempDir
    // it points into: objects are destroyed in reverse order, so the process has left the
    // directory before it is removed.
    explicit ScopedCurrentDirectory(const std::string& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
    ~ScopedCurrentDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

// ------------------------------------------------------------------ creating and reading back

TEST(LcpFile, MembersKeepTheirOrderLayoutAndContent)
{
    TempDir dir;
    const std::vector<std::pair<std::string, std::string>> sources = {
        {"notes.txt", mixedBytes(70000, 1)},
        {"empty.dat", ""},
        {"noise.bin", randomBytes(30000, 2)},
    };
    std::uint32_t time = 900000000;
    for (const auto& [name, content] : sources) {
        writeFile(dir / name, content);
        // The sum is passed after the increment, so the files get 900001000, 900002000 and
        // 900003000, the values the records are compared with below.
        setTimes(dir / name, time += 1000);
    }

    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    for (const auto& source : sources)
        ASSERT_EQ(archive.AddFile((dir / source.first).c_str(), 0), NoError) << source.first;
    archive.Close();

    // The bytes on disk, read without the class.
    const std::string bytes = readFile(dir / "pkg.lcp");
    ASSERT_GE(bytes.size(), 22u);
    EXPECT_EQ(bytes.substr(0, 10), "LXSLCP    ");
    EXPECT_EQ(readLe32(bytes, 10), 2u);
    EXPECT_EQ(readLe32(bytes, 14), 3u);
    const std::uint32_t directoryOffset = readLe32(bytes, 18);
    // The directory is the last thing in the file and holds nothing but its three records. Being
    // an ASSERT, it also keeps the record reads below within the file.
    ASSERT_EQ(bytes.size(), directoryOffset + 3 * 284u);
    std::uint32_t expectedOffset = 22;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SCOPED_TRACE(sources[i].first);
        const std::size_t record = directoryOffset + i * 284;
        const std::uint32_t offset = readLe32(bytes, record);
        const std::uint32_t compressedSize = readLe32(bytes, record + 272);
        EXPECT_EQ(offset, expectedOffset); // back to back, in the order added
        // Building the string from a C pointer stops at the first zero, which drops the padding of
        // the name field.
        EXPECT_EQ(std::string(bytes.c_str() + record + 4), sources[i].first);
        EXPECT_EQ(readLe32(bytes, record + 264), 900000000u + 1000 * (i + 1));
        EXPECT_EQ(readLe32(bytes, record + 268), 900000000u + 1000 * (i + 1) + 5);
        EXPECT_EQ(readLe32(bytes, record + 276), sources[i].second.size());
        const std::string data = bytes.substr(offset, compressedSize);
        EXPECT_EQ(readLe32(bytes, record + 280), crcOf(data));
        if (sources[i].second.empty()) {
            // An empty file is stored without a stream; not even the two header bytes and an end
            // code are written.
            EXPECT_EQ(compressedSize, 0u);
        } else {
            ASSERT_GE(data.size(), 2u);
            EXPECT_EQ(data[0], 0); // binary literals
            EXPECT_EQ(data[1], 6); // 4096-byte dictionary
        }
        expectedOffset += compressedSize;
    }
    // After the loop this is the end of the last member's data, so the directory follows without a
    // gap.
    EXPECT_EQ(directoryOffset, expectedOffset);

    // A second argument of 1 opens for reading, and adds and deletes are refused then; 0 allows
    // changes.
    ASSERT_EQ(archive.Open((dir / "pkg").c_str(), 1), NoError);
    EXPECT_EQ(memberNames(archive), (std::vector<std::string>{"notes.txt", "empty.dat", "noise.bin"}));
    for (const auto& [name, content] : sources) {
        // The last argument says what the destination is: 0 for a directory that the member's name
        // is joined to, 1 for the file itself. The "out" directory does not exist before the first
        // extraction.
        ASSERT_EQ(archive.ExtractFile(name.c_str(), (dir / "out").c_str(), 0), NoError) << name;
        EXPECT_EQ(readFile(dir / ("out/" + name)), content) << name;
        EXPECT_EQ(modifyTimeOf(dir / ("out/" + name)), modifyTimeOf(dir / name)) << name;
    }
}

TEST(LcpFile, ReadsStreamsMadeByAnotherImplementation)
{
    TempDir dir;
    writeFile(dir / "made.lcp", craftArchive({aiaiMember("AIAI.TXT"), member("empty.txt", "", 0)}, 1));
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "made.lcp").c_str(), 1), NoError); // any version is read
    ASSERT_EQ(archive.ExtractAllFiles((dir / "out").c_str()), NoError);
    EXPECT_EQ(readFile(dir / "out/AIAI.TXT"), aiaiText);
    // The crafted record's default time, which must end up on the extracted file.
    EXPECT_EQ(modifyTimeOf(dir / "out/AIAI.TXT"), 1000000000);
    EXPECT_TRUE(fs::is_regular_file(dir / "out/empty.txt"));
    EXPECT_EQ(fs::file_size(dir / "out/empty.txt"), 0u);
}

TEST(LcpFile, CreateAndOpenNameRules)
{
    // Create and Open treat a foreign extension differently: "name.dat" becomes "name.dat.lcp"
    // when created, but is opened as it stands.
    const struct {
        const char* given;
        const char* created; // the file Create makes
        const char* opened;  // the file Open reads
    } cases[] = {
        {"pkg", "pkg.lcp", "pkg.lcp"},
        {"pkg.lcl", "pkg.lcl", "pkg.lcl"},
        {"PKG.LCP", "PKG.LCP", "PKG.LCP"},
        {"pkg.lcpack", "pkg.lcpack", "pkg.lcpack"},
        {"name.dat", "name.dat.lcp", "name.dat"},
        {"dir.old/pkg", "dir.old/pkg.lcp", "dir.old/pkg"}, // a "." anywhere keeps Open from adding one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        TempDir dir;
        test::makeDirectories(dir / "dir.old");
        LXSCompressedFile archive;
        ASSERT_EQ(archive.Create((dir / c.given).c_str()), NoError);
        EXPECT_TRUE(fs::exists(dir / c.created));
        EXPECT_EQ(archive.path(), dir / c.created);

        // The member is named after the file it is written into, so the name read back shows which
        // file Open chose. For "name.dat" both that file and the "name.dat.lcp" made by Create
        // exist.
        writeFile(dir / c.opened, craftArchive({aiaiMember(c.opened)}));
        LXSCompressedFile reader;
        // Given "pkg", Open adds the extension only if the whole path has no dot, so this case
        // also needs a temporary directory whose path has none.
        ASSERT_EQ(reader.Open((dir / c.given).c_str(), 1), NoError);
        EXPECT_EQ(memberNames(reader), std::vector<std::string>{c.opened});
    }
}

TEST(LcpFile, PathsAndNamesLongerThanTheirFieldsAreRefused)
{
    TempDir dir;
    LXSCompressedFile archive;
    // With a directory path of 20 characters the name gets 235: 20 + 1 + 235 + 4 for the extension
    // is 260, one more than fits. Dropping one character below gives the longest path that is
    // accepted.
    const std::string longArchive = dir.path() + "/" + std::string(259 - dir.path().size() - 1 - 4 + 1, 'a');
    EXPECT_EQ(archive.Create(longArchive.c_str()), LcpReadError); // 260 characters with ".lcp"
    EXPECT_FALSE(fs::exists(longArchive + ".lcp"));
    const std::string fittingArchive = longArchive.substr(0, longArchive.size() - 1);
    ASSERT_EQ(archive.Create(fittingArchive.c_str()), NoError) << fittingArchive.size();

    // Kept paths are stored with their directories: 259 characters fit, 260 do not.
    for (const std::size_t length : {259u, 260u}) {
        // Pads the file name so that the full path has exactly `length` characters.
        const std::string path = dir.path() + "/" + std::string(length - dir.path().size() - 1, 'n');
        writeFile(path, "text");
        const ErrorCodes expected = length <= 259 ? NoError : LcpWriteError;
        EXPECT_EQ(archive.AddFile(path.c_str(), 1), expected) << length;
        EXPECT_EQ(archive.AddFile(path.c_str(), 0), NoError) << length; // the bare name is short
    }
    // Both bare names and the 259-character path. The bare names differ in length by one letter,
    // so they do not collide.
    EXPECT_EQ(archive.header().entryCount, 3u);
}

TEST(LcpFile, NamesAnArchiveCouldNotReadBackAreNotAdded)
{
    TempDir dir;
    writeFile(dir / "a.txt", "first");
    writeFile(dir / "other/A.TXT", "the same name in another case");
    writeFile(dir / "line\nfeed.txt", "x");
    writeFile(dir / "carriage\rreturn.txt", "x");
    writeFile(dir / "ends in\\", "x"); // a Linux name may hold a `\`
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    ASSERT_EQ(archive.AddFile((dir / "a.txt").c_str(), 0), NoError);
    // Taken after one successful add, to show that the refused ones below leave both the member
    // list and the bytes on disk alone.
    const std::string before = readFile(dir / "pkg.lcp");

    // Each refusal has its counterpart in what Open rejects: line breaks, a name that ends in a
    // separator, an empty name, and a name that equals another apart from case. With keepPath 0
    // the name starts after the last separator, so "ends in\" leaves nothing.
    const struct {
        const char* what;
        std::string path;
        int keepPath;
    } cases[] = {
        {"line feed", dir / "line\nfeed.txt", 0},
        {"line feed in a kept path", dir / "line\nfeed.txt", 1},
        {"carriage return", dir / "carriage\rreturn.txt", 0},
        {"kept path ending in \\", dir / "ends in\\", 1},
        {"no file name after the last \\", dir / "ends in\\", 0},
        {"the name of a member", dir / "a.txt", 0},
        {"the name of a member in another case", dir / "other/A.TXT", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(archive.AddFile(c.path.c_str(), c.keepPath), LcpWriteError);
    }
    EXPECT_EQ(memberNames(archive), std::vector<std::string>{"a.txt"});
    EXPECT_EQ(readFile(dir / "pkg.lcp"), before);

    // A tree with two names that differ in case only: the second is reported.
    writeFile(dir / "tree/x.txt", "lower");
    // Needs a file system that tells the two names apart. The capital sorts first, so X.TXT is
    // added and x.txt is the one reported; 702 is the number of LcpWriteError.
    writeFile(dir / "tree/X.TXT", "upper");
    std::ostringstream out;
    EXPECT_EQ(Recurse(archive, dir / "tree/*", out), LcpWriteError);
    EXPECT_EQ(out.str(), "File " + (dir / "tree/X.TXT") + " added\nError adding file " + (dir / "tree/x.txt")
                             + ", reason 702\n");
    archive.Close();
    ASSERT_EQ(archive.Open((dir / "pkg").c_str(), 1), NoError);
    EXPECT_EQ(archive.members().size(), 2u);
}

TEST(LcpFile, AnArchiveClosedWithoutMembersIsEmptyAndCannotBeOpened)
{
    TempDir dir;
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "new").c_str()), NoError);
    archive.Close();
    // Create makes the file but writes no header; that first appears with a member. Open then
    // finds fewer bytes than a header needs.
    EXPECT_EQ(fs::file_size(dir / "new.lcp"), 0u);
    EXPECT_EQ(archive.Open((dir / "new").c_str(), 1), UnexpectedEndOfFile);
    EXPECT_FALSE(archive.isOpen());
}

TEST(LcpFile, KeepPathStoresThePathWithoutItsDrive)
{
    TempDir dir;
    test::ScopedRegistry registry;
    // These registry values map drive letters to directories, so "C:\a\b.txt" below means
    // c/a/b.txt in the temporary directory.
    registry.store().setString(platform::RegistryRoot::LocalMachine, "System\\DosDevices", "C:", dir / "c");
    registry.store().setString(platform::RegistryRoot::LocalMachine, "System\\DosDevices", "D:", dir / "d");
    writeFile(dir / "c/a/b.txt", "kept path");
    test::makeDirectories(dir / "d");

    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    ASSERT_EQ(archive.AddFile("C:\\a\\b.txt", 1), NoError);
    ASSERT_EQ(archive.AddFile("C:\\a\\b.txt", 0), NoError);
    ASSERT_EQ(archive.AddFile((dir / "c/a/b.txt").c_str(), 1), NoError);
    std::string nativeKept = dir / "c/a/b.txt";
    std::replace(nativeKept.begin(), nativeKept.end(), '/', '\\');
    // A kept path loses its drive but not its leading separator, and a native path is stored with
    // "\" in place of "/". The three names differ, so the same source can be added three times.
    EXPECT_EQ(memberNames(archive), (std::vector<std::string>{"\\a\\b.txt", "b.txt", nativeKept}));

    // The whole stored name has to match: "b.txt" finds the second member and not "\a\b.txt",
    // which merely ends the same way.
    ASSERT_EQ(archive.ExtractFile("b.txt", "D:\\out", 0), NoError);
    EXPECT_EQ(readFile(dir / "d/out/b.txt"), "kept path");
    // A stored leading "\" joins below the destination too.
    ASSERT_EQ(archive.ExtractFile("\\A\\B.TXT", "D:\\out\\", 0), NoError);
    EXPECT_EQ(readFile(dir / "d/out/a/b.txt"), "kept path");
}

// ------------------------------------------------------------------ full archives and failed adds

TEST(LcpFile, The2001stMemberIsRefusedAndChangesNothing)
{
    TempDir dir;
    std::vector<CraftedMember> members;
    // Empty members need no data, so the file is just the header and 2000 records: 22 + 2000 × 284
    // = 568022 bytes.
    for (int i = 0; i < 2000; ++i)
        members.push_back(member("m" + std::to_string(i), "", 0));
    const std::string full = craftArchive(members);
    writeFile(dir / "full.lcp", full);
    writeFile(dir / "one.txt", "one more");

    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "full.lcp").c_str(), 0), NoError);
    EXPECT_EQ(archive.AddFile((dir / "one.txt").c_str(), 0), LcpArchiveFull);
    EXPECT_EQ(archive.header().entryCount, 2000u);
    archive.Close();
    // Also compared after Close, so closing must not write anything new after a refused add.
    EXPECT_EQ(readFile(dir / "full.lcp"), full);

    // 1999 members take one more.
    members.pop_back();
    writeFile(dir / "almost.lcp", craftArchive(members));
    ASSERT_EQ(archive.Open((dir / "almost.lcp").c_str(), 0), NoError);
    EXPECT_EQ(archive.AddFile((dir / "one.txt").c_str(), 0), NoError);
    // The name is already taken as well, which alone would give LcpWriteError; the expected code
    // shows that the check for a full archive comes first.
    EXPECT_EQ(archive.AddFile((dir / "one.txt").c_str(), 0), LcpArchiveFull);
}

TEST(LcpFile, AFailedAddLeavesHeaderAndDirectoryAsTheyWere)
{
    TempDir dir;
    writeFile(dir / "big.bin", randomBytes(300000, 3));
    writeFile(dir / "new.bin", randomBytes(100000, 4));
    writeFile(dir / "small.txt", "small");

    // How large the new member is once compressed.
    LXSCompressedFile probe;
    ASSERT_EQ(probe.Create((dir / "probe").c_str()), NoError);
    ASSERT_EQ(probe.AddFile((dir / "new.bin").c_str(), 0), NoError);
    // Compressing the same file again gives the same length, so this measured size can place the
    // write limits below. Random bytes do not shrink: a literal costs 9 bits, so expect more than
    // the 100000 of the source.
    const std::uint64_t newCompressed = probe.members().front().compressedSize;

    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    ASSERT_EQ(archive.AddFile((dir / "big.bin").c_str(), 0), NoError);
    const std::string before = readFile(dir / "pkg.lcp");
    // New data begins where the directory lies now, so the limits are counted from here.
    const std::uint64_t dataEnd = archive.header().fileInfoOffset;

    const struct {
        const char* stage;
        rlim_t limit;
    } cases[] = {
        {"while copying the data", dataEnd + newCompressed / 2},
        {"while writing the directory", dataEnd + newCompressed + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        {
            FileSizeLimit limit(c.limit);
            EXPECT_EQ(archive.AddFile((dir / "new.bin").c_str(), 0), LcpWriteError);
        }
        // The file must return to its exact former bytes and length, although the failure came
        // after writing had begun.
        EXPECT_EQ(readFile(dir / "pkg.lcp"), before);
        EXPECT_EQ(archive.header().entryCount, 1u);
        EXPECT_EQ(archive.members().size(), 1u);
    }

    // Failures before anything is written.
    EXPECT_EQ(archive.AddFile((dir / "missing.txt").c_str(), 0), LcpReadError);
    EXPECT_EQ(archive.AddFile(dir.path().c_str(), 0), LcpReadError); // a directory
    EXPECT_EQ(readFile(dir / "pkg.lcp"), before);

    // The archive stays usable.
    ASSERT_EQ(archive.AddFile((dir / "small.txt").c_str(), 0), NoError);
    // A second object reads the file from disk, so the check does not lean on what the first one
    // keeps in memory. The earlier failures must have left no gap or stray record that would make
    // this Open fail.
    LXSCompressedFile reopened;
    ASSERT_EQ(reopened.Open((dir / "pkg.lcp").c_str(), 1), NoError);
    EXPECT_EQ(memberNames(reopened), (std::vector<std::string>{"big.bin", "small.txt"}));
    ASSERT_EQ(reopened.ExtractAllFiles((dir / "out").c_str()), NoError);
    EXPECT_EQ(readFile(dir / "out/big.bin"), readFile(dir / "big.bin"));
}

TEST(LcpFile, NothingBeyondTheReachOf32BitOffsetsIsAdded)
{
    TempDir dir;
    writeFile(dir / "small.txt", randomBytes(100, 5)); // about 110 bytes once compressed

    // A source of 4 GiB (sparse: no data is written).
    writeFile(dir / "huge.bin", "");
    // The braces make the 1 a 64-bit number; shifting a 32-bit one by 32 would be undefined. The
    // size, 0x100000000, is the first that a 32-bit field cannot hold.
    fs::resize_file(dir / "huge.bin", std::uint64_t{1} << 32);
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    EXPECT_EQ(archive.AddFile((dir / "huge.bin").c_str(), 0), LcpWriteError);
    EXPECT_EQ(fs::file_size(dir / "pkg.lcp"), 0u);

    // An archive whose directory already lies just below 4 GiB.
    const std::uint32_t nearEnd = 0xFFFFFFF0u;
    // Sixteen bytes below 4 GiB, with no members: the directory is empty and the file ends exactly
    // at its offset, so Open accepts it. The 100-byte file then takes more than the 16 bytes left.
    std::string header = "LXSLCP    " + le32(2) + le32(0) + le32(nearEnd);
    writeFile(dir / "edge.lcp", header);
    fs::resize_file(dir / "edge.lcp", nearEnd);
    ASSERT_EQ(archive.Open((dir / "edge.lcp").c_str(), 0), NoError);
    EXPECT_EQ(archive.AddFile((dir / "small.txt").c_str(), 0), LcpWriteError);
    EXPECT_EQ(fs::file_size(dir / "edge.lcp"), nearEnd);
    EXPECT_EQ(archive.header().fileInfoOffset, nearEnd);
}

// ------------------------------------------------------------------ damaged archives

TEST(LcpFile, DamagedHeadersAndDirectoriesGiveTheirCodes)
{
    const std::string good = craftArchive({aiaiMember("a.txt"), aiaiMember("b.txt")});
    std::string zeroInSignature = good;
    // Index 6 is the first of the four spaces after the letters. A comparison that stopped at a
    // zero byte would accept this signature, so all ten bytes have to be compared.
    zeroInSignature[6] = '\0';
    std::string countAboveLimit = good;
    // The count lies at 14 and the directory offset at 18, behind the signature and the version.
    // 2001 is one above the largest count an archive may have.
    countAboveLimit.replace(14, 4, le32(2001));
    std::string hugeCount = good;
    hugeCount.replace(14, 4, le32(0xFFFFFFFF));
    std::string directoryPastEnd = good;
    directoryPastEnd.replace(18, 4, le32(0x7FFFFFFF));
    std::string wrongSignature = good;
    wrongSignature[5] = 'Q';

    const struct {
        const char* what;
        std::string bytes;
        ErrorCodes open;
        // A failed Open still shows the records it read before the damage. The intact file has 22
        // + 16 + 568 = 606 bytes and its first record ends at 322; cut to 506, it yields one
        // record.
        std::size_t recordsKept;
    } cases[] = {
        {"empty file", "", UnexpectedEndOfFile, 0},
        {"header cut short", good.substr(0, 12), UnexpectedEndOfFile, 0},
        {"wrong signature", wrongSignature, LcpSignatureError, 0},
        {"zero inside the signature", zeroInSignature, LcpSignatureError, 0},
        {"2001 members", countAboveLimit, LcpReadError, 0},
        {"count of 4 billion", hugeCount, LcpReadError, 0},
        {"directory cut in its second record", good.substr(0, good.size() - 100), UnexpectedEndOfFile, 1},
        {"directory past the end", directoryPastEnd, UnexpectedEndOfFile, 0},
        {"intact", good, NoError, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "x.lcp", c.bytes);
        LXSCompressedFile archive;
        EXPECT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), c.open);
        EXPECT_EQ(archive.isOpen(), c.open == NoError);
        EXPECT_EQ(archive.members().size(), c.recordsKept);
    }
}

TEST(LcpFile, DamagedMembersFailWithoutLeavingFilesBehind)
{
    // Six of the eight bytes, so the end code is missing.
    std::string cutStream = aiaiStream.substr(0, 6);
    std::string badHeader = aiaiStream;
    // The first byte of a stream gives the literal mode, for which 0 and 1 exist.
    badHeader[0] = 7;
    // 13 bytes recorded, about a megabyte in the stream.
    DclStreamWriter bomb;
    bomb.literal('A');
    // Together with the literal this makes 1 + 2000 × 518 = 1036001 bytes from a stream of a few
    // kilobytes.
    for (int i = 0; i < 2000; ++i)
        bomb.repeatLast518();

    // The cases reach extraction because Open does not look inside the streams: it accepts sizes
    // the compressed length could produce, and 12, 13 and 14 are all possible for 8 bytes.
    const struct {
        const char* what;
        CraftedMember member;
        ErrorCodes extract;
    } cases[] = {
        {"stream cut short", member("x.txt", cutStream, 13), LcpReadError},
        {"not a stream", member("x.txt", badHeader, 13), LcpReadError},
        {"wrong CRC", member("x.txt", aiaiStream, 13).withCrc(0x12345678), LcpReadError},
        {"more output than recorded", member("x.txt", aiaiStream, 12), LcpReadError},
        {"less output than recorded", member("x.txt", aiaiStream, 14), LcpReadError},
        {"a megabyte where 13 bytes are recorded", member("x.txt", bomb.finish(), 13), LcpReadError},
        {"empty member with a CRC", member("x.txt", "", 0).withCrc(1), LcpReadError},
        {"intact", member("x.txt", aiaiStream, 13), NoError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "x.lcp", craftArchive({c.member}));
        LXSCompressedFile archive;
        ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);
        // Made beforehand because tree() needs an existing directory even when the extraction
        // leaves nothing in it.
        test::makeDirectories(dir / "out");
        {
            // Output is bounded by the recorded size: a writer that went on
            // would hit this limit and fail with another code.
            FileSizeLimit limit(64 * 1024);
            EXPECT_EQ(archive.ExtractAllFiles((dir / "out").c_str()), c.extract);
        }
        // Compares the whole tree, so a partly written file under a temporary name would be
        // noticed as well.
        EXPECT_EQ(tree(dir / "out"), c.extract == NoError ? std::vector<std::string>{"x.txt"}
                                                          : std::vector<std::string>{});
    }
}

// The header of an archive whose directory offset is replaced.
std::string withDirectoryOffset(std::string archive, std::uint32_t offset)
{
    // Replaces the header field at 18 and leaves the directory itself where it is.
    archive.replace(18, 4, le32(offset));
    return archive;
}

// An archive with `gap` unused bytes inserted in front of its directory.
std::string withGapBeforeDirectory(const std::string& archive, std::uint32_t gap)
{
    // For one 8-byte member the directory moves from 30 to 34 with a gap of 4. The member's own
    // offset stays right because its data lies before the gap.
    const std::uint32_t directory = readLe32(archive, 18);
    std::string bytes = withDirectoryOffset(archive, directory + gap);
    bytes.insert(directory, std::string(gap, 'g'));
    return bytes;
}

TEST(LcpFile, ArchivesWhoseDirectoryCannotBeTrustedAreRefusedOnOpen)
{
    using lcp::Damage;
    const std::string aiaiTwice = craftArchive({aiaiMember("a.txt"), aiaiMember("b.txt")});
    const std::uint32_t directoryOfOne = 22 + 8; // behind the one aiai stream
    // 64 bits × 518 / 22 is 1506.9, rounded down: the densest token yields 518 bytes from 22 bits.
    // The table accepts 1506 and refuses 1507.
    const std::uint32_t largestFor8Bytes = 1506;  // 8 bytes × 8 bits × 518 / 22

    // Each case breaks one rule and names the reason expected for it. In the wrapping case,
    // 0xFFFFFFF8 + 0x10 is 8 in 32-bit arithmetic and would look harmless, so the end of the data
    // has to be computed in a wider type. "\docs\a.txt" and "docs/.//a.txt" are duplicates because
    // both would be extracted to docs/a.txt.
    const struct {
        const char* what;
        std::string bytes;
        Damage damage;
    } cases[] = {
        {"directory offset inside the header", withDirectoryOffset(aiaiTwice, 10), Damage::DirectoryInsideHeader},
        {"directory offset 0", withDirectoryOffset(aiaiTwice, 0), Damage::DirectoryInsideHeader},
        {"empty archive whose directory lies past the end",
         "LXSLCP    " + le32(2) + le32(0) + le32(1000), Damage::DirectoryOutsideFile},
        // Where the data lies.
        {"member offset inside the header", craftArchive({aiaiMember("a.txt").atOffset(10)}),
         Damage::DataOutsideDataArea},
        {"member data reaching into the directory",
         craftArchive({aiaiMember("a.txt").withCompressedSize(9)}), Damage::DataOutsideDataArea},
        {"member data inside the directory", craftArchive({aiaiMember("a.txt").atOffset(directoryOfOne)}),
         Damage::DataOutsideDataArea},
        {"member offset past the end", craftArchive({aiaiMember("a.txt").atOffset(0x10000000)}),
         Damage::DataOutsideDataArea},
        {"member data running past the end", craftArchive({aiaiMember("a.txt").withCompressedSize(0x10000)}),
         Damage::DataOutsideDataArea},
        {"member data wrapping around 4 GiB",
         craftArchive({aiaiMember("a.txt").atOffset(0xFFFFFFF8).withCompressedSize(0x10)}),
         Damage::DataOutsideDataArea},
        {"empty member pointing behind the directory", craftArchive({member("e.txt", "", 0).atOffset(5000)}),
         Damage::DataOutsideDataArea},
        {"two members on the same data", craftArchive({aiaiMember("a.txt"), aiaiMember("b.txt").atOffset(22)}),
         Damage::OverlappingData},
        {"a member starting inside another", craftArchive({aiaiMember("a.txt"), aiaiMember("b.txt").atOffset(26)}),
         Damage::OverlappingData},
        // What the data can produce.
        {"size one byte more than 8 bytes can produce",
         craftArchive({aiaiMember("a.txt").withSize(largestFor8Bytes + 1)}), Damage::SizeNotProducible},
        {"4 GiB claimed for 8 bytes", craftArchive({aiaiMember("a.txt").withSize(0xFFFFFFFF)}),
         Damage::SizeNotProducible},
        {"a size without data", craftArchive({member("e.txt", "", 5)}), Damage::SizeNotProducible},
        // Names.
        {"empty name", craftArchive({aiaiMember("")}), Damage::BadMemberName},
        {"name of a directory", craftArchive({aiaiMember("docs\\")}), Damage::BadMemberName},
        {"name of a directory with /", craftArchive({aiaiMember("docs/")}), Damage::BadMemberName},
        {"a lone separator", craftArchive({aiaiMember("\\")}), Damage::BadMemberName},
        {"line feed in a name", craftArchive({aiaiMember("a\nb.txt")}), Damage::BadMemberName},
        {"carriage return in a name", craftArchive({aiaiMember("a.txt\r")}), Damage::BadMemberName},
        {"the same name twice", craftArchive({aiaiMember("a.txt"), aiaiMember("a.txt")}),
         Damage::DuplicateMemberName},
        {"names that differ in case only", craftArchive({aiaiMember("Docs\\A.txt"), aiaiMember("docs\\a.TXT")}),
         Damage::DuplicateMemberName},
        {"names that land on the same file", craftArchive({aiaiMember("\\docs\\a.txt"), aiaiMember("docs/.//a.txt")}),
         Damage::DuplicateMemberName},
        // Sound archives at the edges.
        {"the largest size 8 bytes can produce", craftArchive({aiaiMember("a.txt").withSize(largestFor8Bytes)}),
         Damage::None},
        {"names sharing a beginning", craftArchive({aiaiMember("a.txt"), aiaiMember("a.txt.bak"), aiaiMember("a\\txt")}),
         Damage::None},
        {"empty members beside data", craftArchive({member("e.txt", "", 0), aiaiMember("a.txt"), member("f", "", 0)}),
         Damage::None},
        {"unused bytes between the data and the directory", withGapBeforeDirectory(craftArchive({aiaiMember("a.txt")}), 4),
         Damage::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir / "x.lcp", c.bytes);
        LXSCompressedFile archive;
        EXPECT_EQ(archive.Open((dir / "x.lcp").c_str(), 0), c.damage == Damage::None ? NoError : LcpReadError);
        // The check below uses the header and members that a refused Open leaves readable in the
        // object.
        EXPECT_EQ(archive.isOpen(), c.damage == Damage::None);
        // Refused for the reason the case is about, not another one.
        EXPECT_EQ(lcp::directoryDamage(archive.header(), archive.members(), c.bytes.size()), c.damage);
        // Opened for changes, yet neither a refusal nor a successful Open may write to the file.
        EXPECT_EQ(readFile(dir / "x.lcp"), c.bytes);
    }
}

TEST(LcpFile, TheDensestStreamOpensWithItsTrueSize)
{
    // One literal and 1000 copies of 518 bytes in 22 bits each: the most
    // output any stream of this length can give.
    DclStreamWriter densest(4);
    // Gives the matches a byte to repeat. The 4 dictionary bits chosen above keep each match at 22
    // bits; with the default of 6 it would take 24.
    densest.literal('A');
    for (int i = 0; i < 1000; ++i)
        densest.repeatLast518();
    const std::string stream = densest.finish();
    const std::uint32_t size = 1 + 1000 * 518;
    // The tokens take 9 + 1000 × 22 + 16 = 22025 bits, which with the two header bytes makes 2756
    // bytes. At 518 bytes per 22 bits these could give 519130, against the true 518001, so the
    // bound lies within the 1 percent asked for below.
    const std::uint64_t largest = lcp::largestExplodedSize(static_cast<std::uint32_t>(stream.size()));
    ASSERT_GE(largest, size);
    EXPECT_LT(largest, size + size / 100); // the bound is close, not merely safe

    TempDir dir;
    writeFile(dir / "dense.lcp", craftArchive({member("dense.txt", stream, size)}));
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "dense.lcp").c_str(), 1), NoError);
    ASSERT_EQ(archive.ExtractAllFiles((dir / "out").c_str()), NoError);
    EXPECT_EQ(readFile(dir / "out/dense.txt"), std::string(size, 'A'));

    writeFile(dir / "more.lcp",
              craftArchive({member("dense.txt", stream, static_cast<std::uint32_t>(largest + 1))}));
    // One byte above the bound is refused when opening, before anything is decompressed.
    EXPECT_EQ(archive.Open((dir / "more.lcp").c_str(), 1), LcpReadError);
}

TEST(LcpFile, AnAlteredCrcFailsThatMemberOnly)
{
    TempDir dir;
    // The second letter serves as the seed: n, w and h differ, so the three files have different
    // content.
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
        writeFile(dir / name, mixedBytes(5000, name[1]));
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    for (const char* name : {"one.txt", "two.txt", "three.txt"})
        ASSERT_EQ(archive.AddFile((dir / name).c_str(), 0), NoError);
    archive.Close();

    std::string bytes = readFile(dir / "pkg.lcp");
    // The header field at 18 gives the directory; one record of 284 bytes further on, the CRC lies
    // at 280 within the record.
    const std::size_t crcOfSecond = readLe32(bytes, 18) + 284 + 280;
    // Flipping one bit makes sure that the value changes, whatever it was.
    bytes[crcOfSecond] ^= 0x01;
    writeFile(dir / "pkg.lcp", bytes);

    ASSERT_EQ(archive.Open((dir / "pkg.lcp").c_str(), 1), NoError);
    // Stands in the place of the member that will fail. The CRC can only be judged once all the
    // data is read, so a writer that opened the destination directly would already have
    // overwritten this file.
    writeFile(dir / "out/two.txt", "the earlier file");
    EXPECT_EQ(archive.ExtractFile("one.txt", (dir / "out").c_str(), 0), NoError);
    EXPECT_EQ(archive.ExtractFile("two.txt", (dir / "out").c_str(), 0), LcpReadError);
    EXPECT_EQ(archive.ExtractFile("three.txt", (dir / "out").c_str(), 0), NoError);
    EXPECT_EQ(readFile(dir / "out/one.txt"), readFile(dir / "one.txt"));
    EXPECT_EQ(readFile(dir / "out/three.txt"), readFile(dir / "three.txt"));
    EXPECT_EQ(readFile(dir / "out/two.txt"), "the earlier file"); // not replaced by a damaged copy

    // Extracting everything stops at the damaged member.
    EXPECT_EQ(archive.ExtractAllFiles((dir / "all").c_str()), LcpReadError);
    // The first member stays extracted, and the third, though intact, is not reached.
    EXPECT_EQ(tree(dir / "all"), std::vector<std::string>{"one.txt"});
}

// ------------------------------------------------------------------ where members land

TEST(LcpFile, MemberNamesNeverLeaveTheDestination)
{
    // A ".." component is refused wherever it stands, as is a name beginning with a drive letter
    // and a colon, and a name with nothing left after dropping ".". Leading separators and "."
    // components are skipped. Dots that are merely part of a longer name, as in "..file.txt", are
    // ordinary.
    const struct {
        const char* name;
        const char* landsAt; // below the destination; nullptr when refused
    } cases[] = {
        {"..\\evil.txt", nullptr},
        {"a\\..\\..\\evil.txt", nullptr},
        {"a/../../evil.txt", nullptr},
        {"..", nullptr},
        {"c:\\evil.txt", nullptr},
        {"C:evil.txt", nullptr},
        {".", nullptr},
        {"\\dir\\file.txt", "dir/file.txt"},
        {"/abs/file.txt", "abs/file.txt"},
        {"\\\\server\\share\\file.txt", "server/share/file.txt"},
        {".\\dot\\.\\file.txt", "dot/file.txt"},
        {"..file.txt", "..file.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir / "x.lcp", craftArchive({aiaiMember(c.name)}));
        // The destination lies one level down so that a file escaping by one step would land in
        // root, where the tree check sees it.
        test::makeDirectories(dir / "root/dest");
        LXSCompressedFile archive;
        // These names pass Open; refusing the ones that lead elsewhere is the job of extraction,
        // with its own code.
        ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);
        const ErrorCodes result = archive.ExtractAllFiles((dir / "root/dest").c_str());
        if (c.landsAt) {
            EXPECT_EQ(result, NoError);
            EXPECT_EQ(readFile(dir / (std::string("root/dest/") + c.landsAt)), aiaiText);
        } else {
            EXPECT_EQ(result, LcpCreateError);
            EXPECT_EQ(tree(dir / "root"), std::vector<std::string>{"dest"});
        }
    }
}

TEST(LcpFile, SymbolicLinksOnTheWayAreRefused)
{
    TempDir dir;
    test::makeDirectories(dir / "outside");
    writeFile(dir / "outside/target.txt", "keep me");
    test::makeDirectories(dir / "dest/real");
    // One link replaces a directory on the way and one the final file, since both could carry a
    // write out of the destination.
    fs::create_directory_symlink(dir / "outside", dir / "dest/link");
    fs::create_symlink(dir / "outside/target.txt", dir / "dest/file.txt");
    writeFile(dir / "x.lcp",
              craftArchive({aiaiMember("link\\new.txt"), aiaiMember("LINK\\new2.txt"), aiaiMember("file.txt"),
                            aiaiMember("real\\ok.txt")}));

    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);
    EXPECT_EQ(archive.ExtractFile("link\\new.txt", (dir / "dest").c_str(), 0), LcpCreateError);
    // Directories are matched without regard to case, so "LINK" finds the existing "link". The
    // refusal must therefore apply to the entry that was found, not to the spelling in the
    // archive.
    EXPECT_EQ(archive.ExtractFile("LINK\\new2.txt", (dir / "dest").c_str(), 0), LcpCreateError);
    EXPECT_EQ(archive.ExtractFile("file.txt", (dir / "dest").c_str(), 0), LcpCreateError);
    // Extracted one by one because extracting everything would stop at the first refusal and not
    // reach this plain directory.
    EXPECT_EQ(archive.ExtractFile("real\\ok.txt", (dir / "dest").c_str(), 0), NoError);
    EXPECT_EQ(tree(dir / "outside"), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(readFile(dir / "outside/target.txt"), "keep me");
    EXPECT_EQ(readFile(dir / "dest/real/ok.txt"), aiaiText);
}

TEST(LcpFile, DestinationsFilesAndTheCurrentDirectory)
{
    TempDir dir;
    writeFile(dir / "x.lcp", craftArchive({aiaiMember("\\sub\\a.txt"), aiaiMember("B.txt")}));
    // The member is stored as "\sub\a.txt"; it must go into this SUB and not into a second
    // directory beside it.
    test::makeDirectories(dir / "cwd/SUB");
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);

    // A file destination is taken as it is; its directories are created.
    ASSERT_EQ(archive.ExtractFile("b.TXT", (dir / "new/deeper/renamed.dat").c_str(), 1), NoError);
    EXPECT_EQ(readFile(dir / "new/deeper/renamed.dat"), aiaiText);
    EXPECT_EQ(archive.ExtractFile("b.txt", dir.path().c_str(), 1), LcpCreateError); // a directory

    // Without a destination, members go below the current directory, and an
    // existing directory in another case is used.
    ScopedCurrentDirectory cwd(dir / "cwd");
    ASSERT_EQ(archive.ExtractFile("\\SUB\\A.TXT", nullptr, 0), NoError);
    // Without a destination the 1 makes no difference: the file gets its stored name, "B.txt", not
    // the spelling asked for.
    ASSERT_EQ(archive.ExtractFile("b.txt", nullptr, 1), NoError);
    EXPECT_EQ(tree(dir / "cwd"), (std::vector<std::string>{"B.txt", "SUB", "SUB/a.txt"}));
}

TEST(LcpFile, ExtractAllButOneSkipsThatNameInAnyCase)
{
    TempDir dir;
    writeFile(dir / "x.lcp",
              craftArchive({aiaiMember("readme.txt"), aiaiMember("PKG0001.LIF"), aiaiMember("doc\\book.inf")}));
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);
    // Leaves out one member by its full name, whatever the case; the others are written as usual
    // and their directories are created.
    ASSERT_EQ(archive.ExtractAllFilesExcept((dir / "some").c_str(), "pkg0001.lif"), NoError);
    EXPECT_EQ(tree(dir / "some"), (std::vector<std::string>{"doc", "doc/book.inf", "readme.txt"}));
    ASSERT_EQ(archive.ExtractAllFiles((dir / "all").c_str()), NoError);
    EXPECT_EQ(tree(dir / "all"), (std::vector<std::string>{"PKG0001.LIF", "doc", "doc/book.inf", "readme.txt"}));
}

// ------------------------------------------------------------------ finding and deleting

TEST(LcpFile, OperationsWithoutAnOpenArchive)
{
    LXSCompressedFile archive;
    // Any value other than 0 would do: it shows that FindFile resets the result even when it
    // fails.
    int found = 7;
    EXPECT_EQ(archive.FindFile("a", found), LcpNotFoundError);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(archive.ExtractFile("a", "/tmp", 0), LcpReadError);
    EXPECT_EQ(archive.ExtractAllFiles("/tmp"), LcpReadError);
    EXPECT_EQ(archive.ExtractAllFilesExcept("/tmp", "a"), LcpReadError);
    EXPECT_EQ(archive.DeleteFile("a"), LcpNotFoundError);
    EXPECT_EQ(archive.AddFile("/etc/hostname", 0), LcpNotFoundError);
    EXPECT_EQ(archive.Open(nullptr, 1), LcpNotFoundError);
    EXPECT_EQ(archive.Create(nullptr), LcpNotFoundError);
    EXPECT_EQ(archive.Open("/nonexistent/dir/pkg", 1), LcpReadError);
    std::ostringstream out;
    archive.ViewFiles(out);
    archive.DetailedViewFiles(out);
    EXPECT_EQ(out.str(), "");
}

TEST(LcpFile, FindFileIgnoresCaseAndMissingMembersGive704)
{
    TempDir dir;
    writeFile(dir / "x.lcp", craftArchive({aiaiMember("Docs\\Guide.INF")}));
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);
    int found = 0;
    EXPECT_EQ(archive.FindFile("docs\\guide.inf", found), NoError);
    EXPECT_EQ(found, 1);
    // A missing member is not an error for FindFile in an open archive, so callers must look at
    // `found`. The last part of a stored path is not enough for a match.
    EXPECT_EQ(archive.FindFile("guide.inf", found), NoError);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(archive.ExtractFile("guide.inf", (dir / "out").c_str(), 0), LcpNotFoundError);
    // The search comes before any directory is made, so a wrong name leaves no empty "out" behind.
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(LcpFile, DeletingMovesTheRemainingMembersUp)
{
    TempDir dir;
    const std::vector<std::string> names = {"first.txt", "second.bin", "third.txt"};
    // Lengths of 20000, 21000 and 22000 with different seeds, so that data mixed up between
    // members cannot pass unnoticed.
    for (std::size_t i = 0; i < names.size(); ++i)
        writeFile(dir / names[i], mixedBytes(20000 + 1000 * i, static_cast<unsigned>(i)));
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    for (const std::string& name : names)
        ASSERT_EQ(archive.AddFile((dir / name).c_str(), 0), NoError);
    // An uncommon mode, set to see that the rebuilt file takes over the permissions of the old one
    // rather than the defaults for new files.
    ASSERT_EQ(::chmod((dir / "pkg.lcp").c_str(), 0640), 0);
    // Read before the delete, because the positions in the list shift when the first member goes.
    const std::uint32_t second = archive.members()[1].compressedSize;
    const std::uint32_t third = archive.members()[2].compressedSize;

    ASSERT_EQ(archive.DeleteFile("FIRST.TXT"), NoError);
    // The second member moves to 22, the third directly behind it and the directory behind that:
    // no hole is left where the first one was.
    EXPECT_EQ(archive.header().fileInfoOffset, 22 + second + third);
    EXPECT_EQ(archive.members()[0].offset, 22u);
    EXPECT_EQ(archive.members()[1].offset, 22 + second);
    EXPECT_EQ(archive.DeleteFile("first.txt"), LcpNotFoundError);
    archive.Close();

    // Lists the whole directory to show that the rebuild left no temporary file next to the
    // archive.
    EXPECT_EQ(tree(dir.path()), (std::vector<std::string>{"first.txt", "pkg.lcp", "second.bin", "third.txt"}));
    EXPECT_EQ(fs::status(dir / "pkg.lcp").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string bytes = readFile(dir / "pkg.lcp");
    EXPECT_EQ(readLe32(bytes, 14), 2u);
    EXPECT_EQ(readLe32(bytes, 18), 22 + second + third);
    EXPECT_EQ(bytes.size(), 22 + second + third + 2 * 284u);

    ASSERT_EQ(archive.Open((dir / "pkg.lcp").c_str(), 1), NoError);
    EXPECT_EQ(memberNames(archive), (std::vector<std::string>{"second.bin", "third.txt"}));
    ASSERT_EQ(archive.ExtractAllFiles((dir / "out").c_str()), NoError);
    EXPECT_EQ(readFile(dir / "out/second.bin"), readFile(dir / "second.bin"));
    EXPECT_EQ(readFile(dir / "out/third.txt"), readFile(dir / "third.txt"));
}

TEST(LcpFile, AFailedDeleteLeavesTheArchiveAsItWas)
{
    TempDir dir;
    const std::string intact = craftArchive({aiaiMember("a.txt"), aiaiMember("broken.txt"), aiaiMember("c.txt")});
    writeFile(dir / "x.lcp", intact);

    // Cut inside the second member's data after it was opened (Open refuses
    // such an archive): that member's data now lies past the end.
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 0), NoError);
    // The data lies at 22, 30 and 38 and the directory at 46. Cutting to 34 bytes keeps the first
    // member and half of the second, whose remains have to be copied when the first is deleted.
    // The directory is gone from the disk, but the open object still has it in memory.
    fs::resize_file(dir / "x.lcp", 22 + 8 + 4);
    const std::string damaged = readFile(dir / "x.lcp");
    EXPECT_EQ(archive.DeleteFile("a.txt"), LcpReadError);
    // The list in memory must not shrink either, or it would no longer describe the file.
    EXPECT_EQ(archive.members().size(), 3u);
    EXPECT_EQ(readFile(dir / "x.lcp"), damaged);
    EXPECT_EQ(tree(dir.path()), std::vector<std::string>{"x.lcp"}); // no rebuild left behind

    // Read-only archives are not rebuilt.
    writeFile(dir / "x.lcp", intact);
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);
    // The member exists, so the refusal comes from the read-only open and not from the search.
    EXPECT_EQ(archive.DeleteFile("broken.txt"), LcpWriteError);
    EXPECT_EQ(archive.AddFile((dir / "x.lcp").c_str(), 0), LcpWriteError);
    EXPECT_EQ(readFile(dir / "x.lcp"), intact);
}

TEST(LcpFile, DeletingThroughALinkRebuildsTheLinkedArchive)
{
    TempDir dir;
    writeFile(dir / "store/x.lcp", craftArchive({aiaiMember("a.txt"), aiaiMember("b.txt")}));
    fs::create_symlink(dir / "store/x.lcp", dir / "link.lcp");
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "link.lcp").c_str(), 0), NoError);
    ASSERT_EQ(archive.DeleteFile("a.txt"), NoError);
    // Renaming the rebuilt file over the link would have turned it into a regular file and left
    // the archive in store as it was. The target has to be resolved first.
    EXPECT_TRUE(fs::is_symlink(dir / "link.lcp"));
    LXSCompressedFile reader;
    ASSERT_EQ(reader.Open((dir / "store/x.lcp").c_str(), 1), NoError);
    EXPECT_EQ(memberNames(reader), std::vector<std::string>{"b.txt"});
}

// ------------------------------------------------------------------ files killed processes left

using test::endedProcessId;
using test::partialNameOf;

TEST(LcpFile, ExtractionsAndRebuildsRemoveWhatKilledWritersLeft)
{
    TempDir dir;
    // Names of partly written files carry the number of the writing process. A number whose
    // process has ended marks a leftover; a running one marks work in progress that must not be
    // touched.
    const long ended = endedProcessId();
    const std::string killedRebuild = partialNameOf("x.lcp", ended);
    const std::string killedExtraction = partialNameOf("a.txt", ended);
    // Uses the number of the test process itself, which is certain to be running.
    const std::string running = partialNameOf("b.txt", ::getpid()); // still being written
    writeFile(dir / "store/x.lcp", craftArchive({aiaiMember("a.txt"), aiaiMember("b.txt")}));
    writeFile(dir / ("store/" + killedRebuild), "half a rebuilt archive");
    writeFile(dir / ("out/" + killedExtraction), "half a member");
    writeFile(dir / ("out/" + running), "a member being written");

    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "store/x.lcp").c_str(), 0), NoError);
    ASSERT_EQ(archive.ExtractFile("a.txt", (dir / "out").c_str(), 0), NoError);
    EXPECT_EQ(tree(dir / "out"), (std::vector<std::string>{running, "a.txt"}));
    // The rebuild cleans the directory of the archive, while the extraction above cleaned its
    // destination: each tidies up where it writes.
    ASSERT_EQ(archive.DeleteFile("a.txt"), NoError);
    EXPECT_EQ(tree(dir / "store"), std::vector<std::string>{"x.lcp"});
}

TEST(LcpFile, ScratchFilesOfAddsLeaveNothingBehind)
{
    TempDir dir;
    writeFile(dir / "a.txt", "content");

    // Without a usable temporary directory the scratch file is made in the
    // current directory, where a file an earlier add left is no obstacle.
    writeFile(dir / "cwd/LXSLCP.TMP", "left by an earlier add");
    // A regular file named as the temporary directory cannot hold a scratch file, which forces the
    // fallback.
    writeFile(dir / "not-a-directory", "");
    {
        test::ScopedEnv temporary("TMPDIR", dir / "not-a-directory");
        ScopedCurrentDirectory cwd(dir / "cwd");
        LXSCompressedFile archive;
        ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
        EXPECT_EQ(archive.AddFile((dir / "a.txt").c_str(), 0), NoError);
    }
    // The older file is neither used nor removed, and the new scratch file has left no name.
    EXPECT_EQ(tree(dir / "cwd"), std::vector<std::string>{"LXSLCP.TMP"});

    // A named scratch file (where a file system has no unnamed files) is
    // unlinked at once; one a killed add left is removed by the next.
    test::makeDirectories(dir / "scratch");
    writeFile(dir / ("scratch/" + partialNameOf("LCP", endedProcessId())), "left by a killed add");
    const lcp::FileHandle folder = lcp::openDirectory(dir / "scratch");
    lcp::FileHandle scratch;
    ASSERT_EQ(lcp::createNamedScratchFile(folder, scratch), 0);
    // On Linux an unlinked file lives on while a handle is open, so writing must still work
    // although the directory is already empty.
    EXPECT_EQ(scratch.writeAt(0, "abc", 3), 0);
    EXPECT_EQ(tree(dir / "scratch"), std::vector<std::string>{});
}

// ------------------------------------------------------------------ listings

TEST(LcpFile, ListingsPrintTheMembersExactly)
{
    TempDir dir;
    // The data are not valid streams and two CRCs are made up: listings take their figures from
    // the directory, and Open does not decompress anything.
    writeFile(dir / "x.lcp",
              craftArchive({member("a.txt", std::string(250, 'z'), 1000).withCrc(0xDEADBEEF),
                            member("empty", "", 0),
                            member("\\dir\\b.bin", std::string(7, 'y'), 3).withCrc(0x1)}));
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);

    std::ostringstream brief, detailed;
    archive.ViewFiles(brief);
    archive.DetailedViewFiles(detailed);
    // The ratio is compressed by original size: 250 / 1000 is 25.00% and 7 / 3 is 233.33%, above
    // 100 when data grew. A size of 0 prints a plain 0%, since there is nothing to divide by.
    EXPECT_EQ(brief.str(),
              "File: a.txt:\n"
              "  Size = 1000 bytes\tCompressed = 250 bytes\tRatio = 25.00%\n\n"
              "File: empty:\n"
              "  Size = 0 bytes\tCompressed = 0 bytes\tRatio = 0%\n\n"
              "File: \\dir\\b.bin:\n"
              "  Size = 3 bytes\tCompressed = 7 bytes\tRatio = 233.33%\n\n");
    // "First Offset" is where the directory lies: 22 + 250 + 0 + 7 = 279 = 0x117. The empty member
    // takes no room, so it shares offset 0x110, or 272, with the one after it.
    EXPECT_EQ(detailed.str(),
              "\nVersion: 2\tEntries: 3\tHeader Size: 22\tFirst Offset: 0x117\n"
              "File: a.txt:\n"
              "  CRC: 0xdeadbeef\t  Offset: 0x16\n"
              "  Size = 1000 bytes\tCompressed = 250 bytes\tRatio = 25.00%\n\n"
              "File: empty:\n"
              "  CRC: 0x0\t  Offset: 0x110\n"
              "  Size = 0 bytes\tCompressed = 0 bytes\tRatio = 0%\n\n"
              "File: \\dir\\b.bin:\n"
              "  CRC: 0x1\t  Offset: 0x110\n"
              "  Size = 3 bytes\tCompressed = 7 bytes\tRatio = 233.33%\n\n");
}

TEST(LcpFile, TheListFileNamesEveryMemberTwice)
{
    TempDir dir;
    writeFile(dir / "x.lcp", craftArchive({aiaiMember("PKG.LIF"), aiaiMember("\\books\\a.inf")}));
    // A heading line, then one line per member with the stored name twice, each followed by a bar.
    // Directories and leading separators are kept as stored.
    const std::string expected = "Libraxis_Extract_List 1\nPKG.LIF|PKG.LIF|\n\\books\\a.inf|\\books\\a.inf|\n";
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Open((dir / "x.lcp").c_str(), 1), NoError);

    std::ostringstream messages;
    // The longer-lived file must be replaced as a whole, not appended to.
    writeFile(dir / "list.txt", "an older list");
    archive.BuildListFile((dir / "list.txt").c_str(), messages);
    EXPECT_EQ(readFile(dir / "list.txt"), expected);

    // A path that cannot be written falls back to List.lst in the current directory.
    test::makeDirectories(dir / "cwd");
    ScopedCurrentDirectory cwd(dir / "cwd");
    archive.BuildListFile((dir / "missing/list.txt").c_str(), messages);
    EXPECT_EQ(readFile(dir / "cwd/List.lst"), expected);
    EXPECT_EQ(messages.str(), "");

    // When neither can be written, a message says so.
    fs::remove_all(dir / "cwd");
    // The process still stands in the removed directory, where no file can be created, so the
    // fallback fails too. The message names the path that was asked for, not List.lst.
    archive.BuildListFile((dir / "missing/list.txt").c_str(), messages);
    EXPECT_EQ(messages.str(), "Unable to open list file " + (dir / "missing/list.txt") + "\n");
}

// ------------------------------------------------------------------ adding trees

TEST(LcpFile, RecurseAddsMatchingFilesOfEveryVisibleSubdirectory)
{
    TempDir dir;
    const std::string root = dir / "tree";
    writeFile(root + "/b.txt", "b");
    writeFile(root + "/A.txt", "a");
    writeFile(root + "/.profile", "dot file");
    writeFile(root + "/sub/c.txt", "c");
    writeFile(root + "/sub/deeper/d.txt", "d");
    // A hidden directory is not entered, although the hidden file .profile one level up is added.
    writeFile(root + "/.hidden/e.txt", "hidden");
    writeFile(dir / "elsewhere/f.txt", "through a link");
    // The link is not followed, so f.txt must appear neither in the archive nor in the messages.
    fs::create_directory_symlink(dir / "elsewhere", root + "/link");

    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    std::ostringstream out;
    EXPECT_EQ(Recurse(archive, root + "/*", out), NoError);

    std::string stored = root;
    std::replace(stored.begin(), stored.end(), '/', '\\');
    // The files of a directory come before those of its subdirectories, sorted by bytes: the dot,
    // then the capital A, then the small b.
    EXPECT_EQ(memberNames(archive),
              (std::vector<std::string>{stored + "\\.profile", stored + "\\A.txt", stored + "\\b.txt",
                                        stored + "\\sub\\c.txt", stored + "\\sub\\deeper\\d.txt"}));
    // Messages show native paths with "/", while the archive stores the same paths with "\".
    EXPECT_EQ(out.str(), "File " + root + "/.profile added\nFile " + root + "/A.txt added\nFile " + root
                             + "/b.txt added\nFile " + root + "/sub/c.txt added\nFile " + root
                             + "/sub/deeper/d.txt added\n");
}

TEST(LcpFile, RecurseMatchesTheLastComponentAndReportsFailures)
{
    TempDir dir;
    const std::string root = dir / "t";
    writeFile(root + "/ab.txt", "ab");
    writeFile(root + "/AC.TXT", "ac");
    writeFile(root + "/b.txt", "b");
    writeFile(root + "/ad.dat", "ad");
    LXSCompressedFile archive;
    ASSERT_EQ(archive.Create((dir / "pkg").c_str()), NoError);
    std::ostringstream out;
    // Just the last component is a pattern. It ignores case, so it takes ab.txt and AC.TXT; b.txt
    // fails at the first letter and ad.dat at the extension.
    EXPECT_EQ(Recurse(archive, root + "/a?.t*", out), NoError);
    EXPECT_EQ(archive.members().size(), 2u);
    EXPECT_EQ(readFile(root + "/ab.txt"), "ab");

    // A file whose kept path is too long for a name fails; a later success
    // does not hide that.
    const std::string longName = root + "/m" + std::string(250, 'x');
    // The file name has 251 characters, which Linux allows in one component; together with the
    // directory in front, the kept path exceeds the 259 that a record can hold.
    writeFile(longName, "long");
    writeFile(root + "/z.txt", "z");
    out.str("");
    // The pattern also meets ab.txt and AC.TXT again, which are refused as names already present.
    // The checks below therefore look for single lines and not for the whole output.
    EXPECT_EQ(Recurse(archive, root + "/*", out), LcpWriteError);
    EXPECT_NE(out.str().find("Error adding file " + longName + ", reason 702\n"), std::string::npos);
    EXPECT_NE(out.str().find("File " + root + "/z.txt added\n"), std::string::npos);
}

} // namespace
} // namespace libraxis
