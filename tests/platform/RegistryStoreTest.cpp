/*
 * Checks the registry kept as a text file in the regedit export format, first through
 * RegistryStore and then through the Registry wrapper. A typical test changes a store, then reads
 * the file's bytes or loads a second store from the same path, so it sees what was saved and not
 * just what is in memory. Each successful change is saved by the call that makes it, after taking
 * in what other stores wrote to the file. RegistryTest adds a filled store, which its tests hand
 * to Registry keys opened with different access rights.
 */
#include "platform/Registry.h"
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace libraxis::platform {
namespace {

constexpr RegistryRoot kLM = RegistryRoot::LocalMachine;
constexpr RegistryRoot kCU = RegistryRoot::CurrentUser;
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n";

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison with the expected bytes.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives "<missing>" whenever getString fails. That covers a value that exists but is no string as
// well as one that is absent; tests that must tell them apart ask value() instead.
std::string stringValue(const RegistryStore& store, RegistryRoot root, std::string_view key, std::string_view name)
{
    std::string out;
    return store.getString(root, key, name, out) ? out : std::string("<missing>");
}

// The key headers of a file, in file order.
std::vector<std::string> headers(const std::string& text)
{
    std::vector<std::string> found;
    std::size_t pos = 0;
    // The match includes the line feed before the bracket, so the name starts at pos + 2. The next
    // search starts at the closing bracket, whose line feed may already belong to the next header
    // when no blank line lies between them.
    while ((pos = text.find("\n[", pos)) != std::string::npos) {
        const std::size_t end = text.find("]\n", pos);
        found.push_back(text.substr(pos + 2, end - pos - 2));
        pos = end;
    }
    return found;
}

class RegistryStoreTest : public ::testing::Test {
protected:
    std::string file(const char* name = "registry") const { return dir_.path().toStdString() + "/" + name; }

    // A new directory for each test, removed with the fixture, so a store on file() starts without
    // a file.
    QTemporaryDir dir_;
};

TEST_F(RegistryStoreTest, WritesTheRegeditExportFormat)
{
    // The order of the calls differs from the order in the file. Keys are sorted, so
    // HKEY_CURRENT_USER comes first although it is set last, and each parent key gets a header of
    // its own. Values stay in the order they were set, which puts the default value last here. The
    // number 42 becomes 0000002a.
    RegistryStore store(file());
    ASSERT_TRUE(store.setString(kLM, "Software\\LXS\\Libraxis", "ViewerCommand", ".\\iview.exe"));
    ASSERT_TRUE(store.setDword(kLM, "Software\\LXS\\Libraxis", "ViewSetting", 42));
    ASSERT_TRUE(store.setString(kLM, "Software\\LXS\\Libraxis", "", "say \"hi\""));
    ASSERT_TRUE(store.setString(kCU, "Software\\Adobe", "x", "y"));

    EXPECT_EQ(readBytes(file()), std::string(kHeader) +
                                     "\n"
                                     "[HKEY_CURRENT_USER\\Software]\n"
                                     "\n"
                                     "[HKEY_CURRENT_USER\\Software\\Adobe]\n"
                                     "\"x\"=\"y\"\n"
                                     "\n"
                                     "[HKEY_LOCAL_MACHINE\\Software]\n"
                                     "\n"
                                     "[HKEY_LOCAL_MACHINE\\Software\\LXS]\n"
                                     "\n"
                                     "[HKEY_LOCAL_MACHINE\\Software\\LXS\\Libraxis]\n"
                                     "\"ViewerCommand\"=\".\\\\iview.exe\"\n"
                                     "\"ViewSetting\"=dword:0000002a\n"
                                     "@=\"say \\\"hi\\\"\"\n"
                                     "\n");
}

TEST_F(RegistryStoreTest, RoundTripsThroughANewStoreAndSavesByteStably)
{
    RegistryStore writer(file());
    ASSERT_TRUE(writer.setString(kLM, "Software\\LXS\\Libraxis", "AppBasePath", "/opt/libraxis"));
    ASSERT_TRUE(writer.setDword(kLM, "Software\\LXS\\Libraxis", "SortSetting", 0));
    ASSERT_TRUE(writer.setDword(kLM, "Software\\LXS\\Libraxis", "Navigation", 0xFFFFFFFFu));
    ASSERT_TRUE(writer.setString(kLM, "Software\\LXS\\Libraxis", "", "title"));
    ASSERT_TRUE(writer.setString(RegistryRoot::ClassesRoot, ".pdf", "", "AcroExch.Document"));
    const std::string saved = readBytes(file());

    RegistryStore reader(file());
    ASSERT_TRUE(reader.load()) << reader.lastError();
    // Compares the value lists as a whole, so the order of the values must survive the reload too,
    // not only their contents.
    EXPECT_EQ(reader.values(kLM, "Software\\LXS\\Libraxis"), writer.values(kLM, "Software\\LXS\\Libraxis"));
    EXPECT_EQ(stringValue(reader, RegistryRoot::ClassesRoot, ".pdf", ""), "AcroExch.Document");
    EXPECT_EQ(reader.toText(), saved);

    // Setting a value to what it holds writes nothing; adding and removing a
    // value gives the same bytes again (values keep their places).
    ASSERT_TRUE(reader.setDword(kLM, "Software\\LXS\\Libraxis", "SortSetting", 0));
    ASSERT_TRUE(reader.setString(kLM, "Software\\LXS\\Libraxis", "Extra", "x"));
    // Deleted in another spelling than it was set in, because names ignore ASCII case. Extra had
    // been appended behind the other values, so taking it out restores the earlier bytes.
    ASSERT_TRUE(reader.deleteValue(kLM, "Software\\LXS\\Libraxis", "extra"));
    EXPECT_EQ(readBytes(file()), saved);
}

TEST_F(RegistryStoreTest, ComparesKeysAndValueNamesWithoutAsciiCase)
{
    struct Case {
        const char* firstKey;
        const char* firstName;
        const char* laterKey;
        const char* laterName;
        bool same;
    };
    // In the second row the leading, doubled and trailing backslashes drop out, so the later key
    // is again Software\LXS. A blank at the end of a name does count. Only ASCII letters are
    // folded: the bytes C3 84 and C3 A4 stay different.
    const Case cases[] = {
        {"Software\\LXS\\Libraxis", "ViewSetting", "SOFTWARE\\lxs\\LIBRAXIS", "viewsetting", true},
        {"Software\\LXS", "Path", "\\software\\\\LXS\\", "PATH", true},
        {"Software\\LXS", "a", "Software\\LXS", "a ", false},
        {"Software\\\xC3\x84rger", "n", "Software\\\xC3\xA4rger", "n", false}, // UTF-8 Ä and ä
        {"Software\\LXS", "\xC3\x84", "Software\\LXS", "\xC3\xA4", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.laterKey + std::string(" / ") + c.laterName);
        // Each row gets its own file, since every setString saves and the values of earlier rows
        // would otherwise be found by later ones.
        const std::string path = file(("registry" + std::to_string(index++)).c_str());
        RegistryStore store(path);
        ASSERT_TRUE(store.setString(kLM, c.firstKey, c.firstName, "first"));
        EXPECT_EQ(store.value(kLM, c.laterKey, c.laterName).has_value(), c.same);
        // In a row marked same this overwrites the first value; otherwise it creates a second one
        // and leaves the first as it was, which the reload below tells apart.
        ASSERT_TRUE(store.setString(kLM, c.laterKey, c.laterName, "later"));

        RegistryStore reloaded(path);
        ASSERT_TRUE(reloaded.load());
        EXPECT_EQ(stringValue(reloaded, kLM, c.firstKey, c.firstName), c.same ? "later" : "first");
        if (c.same) {
            // One value, spelled as first created.
            const std::string text = readBytes(path);
            EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\" + std::string(c.firstKey) + "]\n\"" + c.firstName +
                                "\"=\"later\"\n"),
                      std::string::npos)
                << text;
            EXPECT_EQ(reloaded.values(kLM, c.firstKey).size(), 1u);
        }
    }
}

TEST_F(RegistryStoreTest, EnumeratesDirectSubkeysSortedWithoutCase)
{
    RegistryStore store(file());
    for (const char* key : {"Software\\Adobe\\Acrobat\\6.0", "Software\\Adobe\\Acrobat\\5.0\\AcroSrch",
                            "Software\\Adobe\\acrobat\\plugins", "Software\\Adobe\\Acrobat-Reader",
                            "Software\\Adobe\\Acrobat Distiller", "Software\\Adobe\\AcrobatX"})
        ASSERT_TRUE(store.createKey(kCU, key));

    using Names = std::vector<std::string>;
    // 5.0 was never created by itself but comes from its subkey AcroSrch. plugins was created
    // below acrobat, yet is listed here because both spellings are one key.
    EXPECT_EQ(store.subkeys(kCU, "Software\\Adobe\\Acrobat"), (Names{"5.0", "6.0", "plugins"}));
    // The order follows from the byte after the common part: the name that ends there is first,
    // then blank (0x20), hyphen (0x2D) and the letter x. The first spelling, Acrobat, is the one
    // shown.
    EXPECT_EQ(store.subkeys(kCU, "SOFTWARE\\ADOBE"),
              (Names{"Acrobat", "Acrobat Distiller", "Acrobat-Reader", "AcrobatX"}));
    EXPECT_EQ(store.subkeys(kCU, ""), (Names{"Software"}));
    EXPECT_TRUE(store.subkeys(kCU, "Software\\Adobe\\Missing").empty());
    EXPECT_TRUE(store.subkeys(kLM, "Software").empty());

    // A key's subkeys follow it in the file, before keys that only share a prefix.
    const std::vector<std::string> order = headers(readBytes(file()));
    const auto at = [&](const std::string& key) { return std::find(order.begin(), order.end(), key) - order.begin(); };
    EXPECT_LT(at("HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat\\plugins"),
              at("HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Distiller"));
    // The backslash is lowered to 0x01 so that a key's subkeys sort right behind it. Compared as
    // plain text, the blank (0x20) is less than the backslash (0x5C), and Acrobat Distiller would
    // come between Acrobat and Acrobat\plugins. The strings are passed by value because the
    // comparison folds them in place.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [](std::string a, std::string b) {
        for (std::string* s : {&a, &b})
            for (char& c : *s)
                c = c == '\\' ? '\x01' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return a < b;
    }));

    // A header implies its parent keys, as the registry does.
    RegistryStore implied("");
    // HKCU is read as the short form of HKEY_CURRENT_USER. Only C has a header; A and B exist
    // because its path runs through them.
    ASSERT_TRUE(implied.loadFromText(std::string(kHeader) + "\n[HKCU\\A\\B\\C]\n"));
    EXPECT_TRUE(implied.keyExists(kCU, "a"));
    EXPECT_EQ(implied.subkeys(kCU, "A"), (Names{"B"}));
}

TEST_F(RegistryStoreTest, ReadsAndWritesTheDefaultValue)
{
    RegistryStore store("");
    // A bare @ stands for the default value, while a quoted one is an ordinary name. A pair of
    // quotes with nothing between them also means the default value and is written back as @.
    // Blanks around the equals sign and a number shorter than eight digits are read too; dword:7
    // is written as dword:00000007.
    ASSERT_TRUE(store.loadFromText(std::string(kHeader) +
                                   "[HKEY_CURRENT_USER\\Software\\Adobe\\Indexes\\IndexName-1]\n"
                                   "@=\"Manuals\"\n"
                                   "\"@\"=\"a value named at\"\n"
                                   "[HKEY_CURRENT_USER\\Software\\Adobe\\Indexes\\Index-1]\n"
                                   "\"\" = dword:7\n"));
    EXPECT_EQ(stringValue(store, kCU, "Software\\Adobe\\Indexes\\IndexName-1", ""), "Manuals");
    EXPECT_EQ(stringValue(store, kCU, "Software\\Adobe\\Indexes\\IndexName-1", "@"), "a value named at");
    std::uint32_t number = 0;
    EXPECT_TRUE(store.getDword(kCU, "Software\\Adobe\\Indexes\\Index-1", "", number));
    EXPECT_EQ(number, 7u);
    const std::string text = store.toText();
    EXPECT_NE(text.find("IndexName-1]\n@=\"Manuals\"\n\"@\"=\"a value named at\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Index-1]\n@=dword:00000007\n"), std::string::npos) << text;
}

TEST_F(RegistryStoreTest, KeepsEscapedAndRawBytesInStrings)
{
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and e is one. The string with the zero byte needs its length, 6, or it would end after nul.
    const std::string values[] = {
        "say \"hi\"",
        "C:\\dir\\",
        "\\\\server\\share",
        "a\tb",
        "Gr\xC3\xBC\xC3\x9F" "e",
        "\xE4\xF6\xFC",          // Windows-1252, not UTF-8
        std::string("nul\0in", 6),
        "\"",
        "a\rb",
    };
    {
        RegistryStore store(file());
        for (std::size_t i = 0; i < std::size(values); ++i)
            ASSERT_TRUE(store.setString(kLM, "K", "v" + std::to_string(i), values[i]));
    }
    RegistryStore reloaded(file());
    ASSERT_TRUE(reloaded.load()) << reloaded.lastError();
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(stringValue(reloaded, kLM, "K", "v" + std::to_string(i)), values[i]) << i;
    EXPECT_NE(readBytes(file()).find("\"v1\"=\"C:\\\\dir\\\\\"\n"), std::string::npos);

    // People type single backslashes; they are kept as written.
    RegistryStore typed("");
    ASSERT_TRUE(typed.loadFromText(std::string(kHeader) + "[HKLM\\K]\n\"Path\"=\"C:\\Program Files\\x\"\n"
                                                          "\"a\\\"b\"=\"1\"\n"));
    EXPECT_EQ(stringValue(typed, kLM, "K", "Path"), "C:\\Program Files\\x");
    // A backslash before a quote is an escape in names as well, so a\"b is the name a"b. Before
    // another character, such as the P of C:\Program Files, it stays.
    EXPECT_EQ(stringValue(typed, kLM, "K", "a\"b"), "1");

    // A line feed cannot be written; nothing is stored.
    const std::string before = readBytes(file());
    // A value of this kind takes one line, so a line feed would split it and the next load would
    // stop at the rest. The same holds for value names and key headers. A carriage return inside a
    // string is accepted, as the last entry of the table shows.
    EXPECT_FALSE(reloaded.setString(kLM, "K", "v", "two\nlines"));
    EXPECT_FALSE(reloaded.setString(kLM, "K", "two\nlines", "v"));
    EXPECT_FALSE(reloaded.createKey(kLM, "K\\two\nlines"));
    EXPECT_EQ(readBytes(file()), before);
}

TEST_F(RegistryStoreTest, ReadsAFileWithCrlfLineEnds)
{
    std::FILE* out = std::fopen(file().c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "%s\r\n\r\n", "Windows Registry Editor Version 5.00");
    std::fprintf(out, "; written on Windows\r\n");
    std::fprintf(out, "[%s\\%s]\r\n", "HKEY_LOCAL_MACHINE", "Software\\LXS\\Libraxis");
    std::fprintf(out, "@=\"%s\"\r\n", "default");
    std::fprintf(out, "\"%s\"=\"%s\"\r\n", "CDDrive", "D:\\\\");
    std::fprintf(out, "\"%s\"=dword:%08x\r\n\r\n", "ViewSetting", 3u);
    std::fprintf(out, "[%s\\%s]\r\n\r\n", "HKEY_LOCAL_MACHINE", "Software\\LXS\\Libraxis\\BlankCD");
    std::fclose(out);

    RegistryStore store(file());
    ASSERT_TRUE(store.load()) << store.lastError();
    EXPECT_EQ(stringValue(store, kLM, "Software\\LXS\\Libraxis", ""), "default");
    EXPECT_EQ(stringValue(store, kLM, "Software\\LXS\\Libraxis", "CDDrive"), "D:\\");
    std::uint32_t view = 0;
    EXPECT_TRUE(store.getDword(kLM, "Software\\LXS\\Libraxis", "ViewSetting", view));
    EXPECT_EQ(view, 3u);
    EXPECT_EQ(store.subkeys(kLM, "Software\\LXS\\Libraxis"), std::vector<std::string>{"BlankCD"});

    // One change writes the whole file anew from memory, with plain line feeds, so lines that were
    // not changed lose their carriage returns too.
    ASSERT_TRUE(store.setDword(kLM, "Software\\LXS\\Libraxis", "ViewSetting", 4));
    EXPECT_EQ(readBytes(file()).find('\r'), std::string::npos);
}

TEST_F(RegistryStoreTest, ReadsDamagedFilesUpToTheDamage)
{
    const std::string good = std::string(kHeader) + "\n[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n";
    struct Case {
        const char* what;
        std::string text;
        bool keepsA;
        std::size_t badLine; // 0: the file is whole
    };
    // Reading stops at the first bad line and does not pick up again, so well-formed lines after
    // it are lost as well. In the escaped closing quote case the final \" counts as a quote inside
    // the string, which then has no end. An empty file and a lone version line are whole files
    // without keys.
    const Case cases[] = {
        {"cut in a value line", good + "\"c\"=\"unfini", true, 5},
        {"garbage line", good + "this is not a registry line\n\"b\"=\"2\"\n\"c\"=\"3\"\n", true, 5},
        {"header without its bracket", good + "[HKEY_CURRENT_USER\\L\n\"b\"=\"2\"\n", true, 5},
        {"binary junk", good + std::string("\x00\xff\xfe\x01\x80\"", 6) + "\n\"b\"=\"2\"\n", true, 5},
        {"value before any key", std::string(kHeader) + "\"a\"=\"1\"\n[HKEY_CURRENT_USER\\K]\n", false, 2},
        {"nine dword digits", good + "\"b\"=dword:000000001\n\"c\"=\"3\"\n", true, 5},
        {"text after a string", good + "\"b\"=\"2\" x\n", true, 5},
        {"unterminated name", good + "\"b=\"2\n", true, 5},
        {"escaped closing quote", good + "\"b\"=\"C:\\\"\n", true, 5},
        {"unknown root", good + "[NOWHERE\\L]\n\"b\"=\"2\"\n", true, 5},
        {"overlong line", good + "\"b\"=\"" + std::string(RegistryStore::kMaxLineBytes, 'x') + "\"\n", true, 5},
        {"not a registry file", "\xFF\xFEW\0i\0n\0", false, 1},
        {"lone header line", "Windows Registry Editor\n", false, 1},
        {"empty file", "", false, 0},
        {"only the header", kHeader, false, 0},
        {"header without line end", "Windows Registry Editor Version 5.00", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(file(), c.text);
        RegistryStore store(file());
        EXPECT_EQ(store.load(), c.badLine == 0);
        EXPECT_EQ(stringValue(store, kCU, "K", "a"), c.keepsA ? "1" : "<missing>");
        // In every case b, c and L are on the bad line, behind it or not there at all, so none of
        // them may turn up.
        EXPECT_FALSE(store.value(kCU, "K", "b"));
        EXPECT_FALSE(store.value(kCU, "K", "c"));
        EXPECT_FALSE(store.keyExists(kCU, "L"));
        if (c.badLine != 0) {
            EXPECT_NE(store.lastError().find("line " + std::to_string(c.badLine) + ":"), std::string::npos)
                << store.lastError();
        }

        RegistryStore fromText("");
        EXPECT_EQ(fromText.loadFromText(c.text), c.badLine == 0);
        // Loading from the file and from text must stop at the same place and keep the same
        // contents, for whole and damaged input alike.
        EXPECT_EQ(fromText.toText(), store.toText());
    }
}

TEST_F(RegistryStoreTest, WritingIntoADamagedFileKeepsACopyOfIt)
{
    const std::string damaged = std::string(kHeader) + "[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\n"
                                                       "oops\n[HKEY_CURRENT_USER\\Later]\n\"b\"=\"2\"\n";
    writeBytes(file(), damaged);
    RegistryStore store(file());
    EXPECT_FALSE(store.load());
    // A change that alters nothing leaves the file alone.
    ASSERT_TRUE(store.createKey(kCU, "k"));
    // k is the existing key K in another case, so createKey succeeds with nothing to save.
    EXPECT_EQ(readBytes(file()), damaged);

    ASSERT_TRUE(store.setString(kCU, "K", "new", "x"));
    // This save writes only what was read before the line oops, so the key Later and its value
    // would be gone for good without the copy.
    EXPECT_EQ(readBytes(file() + ".damaged"), damaged);
    RegistryStore reloaded(file());
    EXPECT_TRUE(reloaded.load()) << reloaded.lastError();
    EXPECT_EQ(stringValue(reloaded, kCU, "K", "a"), "1");
    EXPECT_EQ(stringValue(reloaded, kCU, "K", "new"), "x");
}

TEST_F(RegistryStoreTest, EachDamageKeepsACopyOfItsOwn)
{
    const std::string damages[] = {
        std::string(kHeader) + "[HKEY_CURRENT_USER\\K]\n\"a\"=\"1\"\nfirst damage\n",
        std::string(kHeader) + "[HKEY_CURRENT_USER\\K]\n\"a\"=\"2\"\nsecond damage\n",
        std::string(kHeader) + "[HKEY_CURRENT_USER\\K]\n\"a\"=\"3\"\nthird damage\n",
    };
    // The first free name is taken: the plain suffix, then .1, then .2. Reusing one name would
    // lose the copy of an earlier damage.
    const std::string copies[] = {file() + ".damaged", file() + ".damaged.1", file() + ".damaged.2"};
    for (const std::string& damaged : damages) {
        writeBytes(file(), damaged);
        RegistryStore store(file());
        // There is no load() before this write. setString reads the file itself, finds the damage
        // and keeps the copy, so a caller that skips loading loses nothing.
        ASSERT_TRUE(store.setString(kCU, "K", "new", "x"));
    }
    for (std::size_t i = 0; i < std::size(damages); ++i)
        EXPECT_EQ(readBytes(copies[i]), damages[i]) << copies[i];
}

TEST_F(RegistryStoreTest, KeepsValuesOfOtherTypesAndSkipsForeignBlocks)
{
    // A value continued over two lines by a backslash. It must come back byte for byte, with the
    // line break and the indentation.
    const std::string hexLines = "\"Blob\"=hex:01,02,03,\\\n  04,05\n";
    // None of these lines counts as damage. "Gone"=- and the header with a minus sign ask for a
    // deletion and store nothing. The HKEY_USERS block is passed over up to the next header,
    // including its continued hex value; an unknown root such as NOWHERE would end the reading
    // instead.
    writeBytes(file(), std::string(kHeader) + "\n[HKEY_CURRENT_USER\\K]\n" + hexLines +
                           "\"Multi\"=hex(7):41,00,00,00\n"
                           "\"Gone\"=-\n"
                           "\"After\"=\"read on\"\n\n"
                           "[HKEY_USERS\\.DEFAULT\\K]\n\"Other\"=\"user\"\n\"Bin\"=hex:00,\\\n 01\n\n"
                           "[-HKEY_CURRENT_USER\\Deleted]\n\n"
                           "[HKEY_CURRENT_USER\\L]\n\"c\"=dword:00000001\n");
    RegistryStore store(file());
    ASSERT_TRUE(store.load()) << store.lastError();
    EXPECT_EQ(stringValue(store, kCU, "K", "After"), "read on");
    EXPECT_EQ(stringValue(store, kCU, "K", "Blob"), "<missing>");
    // The value is there, although getString failed on it above: its type is Other, which is kept
    // for writing back but not handed out as a string.
    ASSERT_TRUE(store.value(kCU, "K", "blob"));
    EXPECT_EQ(store.value(kCU, "K", "blob")->type, RegistryValueType::Other);
    EXPECT_FALSE(store.value(kCU, "K", "Gone"));
    EXPECT_FALSE(store.keyExists(kCU, "Deleted"));
    EXPECT_TRUE(store.keyExists(kCU, "L"));

    ASSERT_TRUE(store.setString(kCU, "K", "New", "v"));
    const std::string written = readBytes(file());
    EXPECT_NE(written.find("[HKEY_CURRENT_USER\\K]\n" + hexLines + "\"Multi\"=hex(7):41,00,00,00\n"
                                                                     "\"After\"=\"read on\"\n\"New\"=\"v\"\n"),
              std::string::npos)
        << written;
    // Blocks of other roots are not stored while reading, so the first save leaves them out of the
    // file.
    EXPECT_EQ(written.find("HKEY_USERS"), std::string::npos);

    // Replacing the value changes its type and text, but it keeps its place before Multi and its
    // first spelling, Blob.
    ASSERT_TRUE(store.setString(kCU, "K", "BLOB", "now text"));
    EXPECT_EQ(stringValue(store, kCU, "K", "blob"), "now text");
    EXPECT_NE(readBytes(file()).find("[HKEY_CURRENT_USER\\K]\n\"Blob\"=\"now text\"\n\"Multi\""), std::string::npos);
}

TEST_F(RegistryStoreTest, NeverReadsNorOverwritesAFileTooLargeOrNotRegular)
{
    namespace fs = std::filesystem;
    // One byte over the limit. resize_file sets the length without writing the contents, so the
    // test need not produce that much data.
    const std::uintmax_t tooLarge = RegistryStore::kMaxFileBytes + 1;
    // name serves as the file name too. make creates the object, error is a part of the message
    // load() must give, and type is what must still be at the path after the refused write.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* error;
        fs::file_type type;
    } cases[] = {
        {"larger than the limit", [&](const std::string& path) { writeBytes(path, ""); fs::resize_file(path, tooLarge); },
         "larger than 64 MiB", fs::file_type::regular},
        {"a directory", [](const std::string& path) { fs::create_directory(path); }, "not a regular file",
         fs::file_type::directory},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file",
         fs::file_type::fifo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.name);
        c.make(path);
        // A reader on the FIFO, so that a write into it would not wait but show.
        const int reader = c.type == fs::file_type::fifo ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;

        RegistryStore store(path);
        EXPECT_FALSE(store.load());
        EXPECT_NE(store.lastError().find(c.error), std::string::npos) << store.lastError();
        // The write has to refuse as well. Replacing the path by renaming a new file over it would
        // work for the oversized file and the FIFO, and what was there would be lost.
        EXPECT_FALSE(store.setString(kCU, "K", "a", "1"));
        EXPECT_FALSE(store.keyExists(kCU, "K"));
        EXPECT_EQ(fs::symlink_status(path).type(), c.type);
        if (c.type == fs::file_type::regular) {
            EXPECT_EQ(fs::file_size(path), tooLarge);
        }
        if (reader >= 0) {
            char byte = 0;
            // With no writer connected read gives 0, and with one that has sent nothing it gives
            // -1, because the FIFO was opened non-blocking. Only a byte that was really written
            // gives 1.
            EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing was written into the FIFO";
            ::close(reader);
        }
    }
}

// A save that fails half-way: the atomic replacement never happens.
class FailingSaveStore : public RegistryStore {
public:
    using RegistryStore::RegistryStore;
    bool failing = true;

protected:
    bool commitFile(const std::string& path, const std::string& bytes) override
    {
        // While failing is set the base class is not called at all, so the file stays untouched.
        // Once it is cleared the same store saves normally, which lets a test go on after the
        // failure.
        return !failing && RegistryStore::commitFile(path, bytes);
    }
};

TEST_F(RegistryStoreTest, AFailedSaveLeavesThePreviousFileAndShowsNoChange)
{
    RegistryStore first(file());
    ASSERT_TRUE(first.setString(kLM, "K", "a", "1"));
    const std::string before = readBytes(file());

    FailingSaveStore store(file());
    ASSERT_TRUE(store.load());
    // Each of the four kinds of change is tried. Every one must return false and be undone in
    // memory too, or the store would show values that the file does not have.
    EXPECT_FALSE(store.setString(kLM, "K", "a", "2"));
    EXPECT_FALSE(store.setDword(kLM, "K", "b", 2));
    EXPECT_FALSE(store.createKey(kLM, "K\\Sub"));
    EXPECT_FALSE(store.deleteValue(kLM, "K", "a"));
    EXPECT_FALSE(store.lastError().empty());
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_EQ(stringValue(store, kLM, "K", "a"), "1");
    EXPECT_FALSE(store.value(kLM, "K", "b"));
    EXPECT_FALSE(store.keyExists(kLM, "K\\Sub"));

    store.failing = false;
    // The same change that failed before now goes through, and success clears the message of the
    // earlier failure.
    EXPECT_TRUE(store.setDword(kLM, "K", "b", 2));
    EXPECT_TRUE(store.lastError().empty());
}

TEST_F(RegistryStoreTest, AFileThatCannotBeCreatedGivesFalse)
{
    writeBytes(file("plain"), "a regular file");
    // A regular file stands where a directory is needed, so the directory cannot be made. Unlike
    // missing permissions, this also stops a test run as root.
    RegistryStore store(file("plain") + "/libraxis/registry");
    EXPECT_TRUE(store.load()); // missing: an empty registry
    EXPECT_FALSE(store.setString(kCU, "K", "a", "1"));
    EXPECT_FALSE(store.createKey(kCU, "K"));
    EXPECT_FALSE(store.keyExists(kCU, "K"));
    EXPECT_EQ(readBytes(file("plain")), "a regular file");
}

TEST_F(RegistryStoreTest, WritersOnOneFileKeepEachOthersValues)
{
    RegistryStore one(file());
    RegistryStore two(file());
    ASSERT_TRUE(one.load());
    // Both stores load before either writes, so two knows nothing of fromOne. Saving only its own
    // view would drop that value; its write has to read the file again first.
    ASSERT_TRUE(two.load());
    ASSERT_TRUE(one.setString(kCU, "K", "fromOne", "1"));
    ASSERT_TRUE(two.setString(kCU, "K", "fromTwo", "2"));
    EXPECT_EQ(stringValue(two, kCU, "K", "fromOne"), "1"); // seen by the write
    RegistryStore check(file());
    ASSERT_TRUE(check.load());
    EXPECT_EQ(stringValue(check, kCU, "K", "fromOne"), "1");
    EXPECT_EQ(stringValue(check, kCU, "K", "fromTwo"), "2");
}

TEST_F(RegistryStoreTest, ThreadsAndStoresWritingAtOnceLoseNothing)
{
    constexpr int kWrites = 20;
    RegistryStore shared(file());
    RegistryStore own1(file());
    RegistryStore own2(file());
    struct Writer {
        RegistryStore* store;
        std::string prefix;
    };
    // Two threads share one store object and two have a store each on the same file, so this
    // covers both the locking inside a store and the one between stores.
    const std::vector<Writer> writers{{&shared, "s1-"}, {&shared, "s2-"}, {&own1, "o1-"}, {&own2, "o2-"}};
    // Each thread counts in its own element, and the vector is sized before the first thread
    // starts, so the counting needs no lock.
    std::vector<int> failures(writers.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < writers.size(); ++w) {
        // w is copied because the loop changes it while the threads run. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, w] {
            for (int i = 0; i < kWrites; ++i)
                if (!writers[w].store->setDword(kCU, "Software\\K", writers[w].prefix + std::to_string(i),
                                                static_cast<std::uint32_t>(i)))
                    ++failures[w];
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(writers.size(), 0));

    RegistryStore check(file());
    ASSERT_TRUE(check.load()) << check.lastError();
    // 4 writers with 20 names each make 80 values. The prefixes keep the names apart, so an update
    // lost between two writers shows as a smaller count.
    EXPECT_EQ(check.values(kCU, "Software\\K").size(), writers.size() * kWrites);
    for (const Writer& writer : writers) {
        std::uint32_t last = 0;
        EXPECT_TRUE(check.getDword(kCU, "Software\\K", writer.prefix + std::to_string(kWrites - 1), last));
        EXPECT_EQ(last, static_cast<std::uint32_t>(kWrites - 1));
    }
}

// Sets environment variables for one test and restores them afterwards.
class EnvironmentGuard {
public:
    void set(const char* name, const char* value)
    {
        // The old value is copied before the change, since setenv may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name))
            saved_.push_back({name, std::string(old)});
        else
            saved_.push_back({name, std::nullopt});
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentGuard()
    {
        // Undone from the newest to the oldest. If a name was set twice, its second entry holds
        // only the value of the first set, and going backwards ends with the original one.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(RegistryStoreDefaultPath, FollowsTheOverrideThenXdg)
{
    struct Case {
        const char* registry;
        const char* xdg;
        const char* expected;
    };
    // An empty variable counts as not set, for the override and for XDG_CONFIG_HOME alike. A slash
    // at the end of /cfg/ is not doubled, and a relative directory is passed over in favour of
    // .config below HOME.
    const Case cases[] = {
        {"/srv/reg", "/cfg", "/srv/reg"},
        {"", "/cfg", "/cfg/libraxis/registry"},
        {nullptr, "/cfg/", "/cfg/libraxis/registry"},
        {nullptr, nullptr, "/home/u/.config/libraxis/registry"},
        {nullptr, "", "/home/u/.config/libraxis/registry"},
        {nullptr, "relative/cfg", "/home/u/.config/libraxis/registry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Made anew in each turn, so the variables of one case are put back before the next is
        // set.
        EnvironmentGuard env;
        env.set("LIBRAXIS_REGISTRY", c.registry);
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", "/home/u");
        EXPECT_EQ(RegistryStore::defaultPath(), c.expected);
    }
}

// ---- the Registry wrapper ----

class RegistryTest : public RegistryStoreTest {
protected:
    void SetUp() override
    {
        // abcdef takes 7 bytes with its closing zero; the buffer sizes in the cutting test are
        // chosen around that number.
        ASSERT_TRUE(store_.setString(kLM, kKey, "Path", "abcdef"));
        ASSERT_TRUE(store_.setDword(kLM, kKey, "View", 1));
    }

    static constexpr const char* kKey = "Software\\LXS\\Libraxis";
    // file() needs dir_, which is ready by now because members of the base class are constructed
    // first.
    RegistryStore store_{file()};
};

TEST_F(RegistryTest, OpensAMissingKeyOnlyWhenAskedToCreateIt)
{
    // Opening a missing key without leave to create it still gives an object, but a closed one.
    // Its calls return the invalid handle code, and nothing is added to the store.
    Registry missing("Software\\LXS\\Other", kLM, kKeyRead, false, store_);
    EXPECT_FALSE(missing.IsOpen());
    std::string text;
    EXPECT_EQ(missing.GetValue("Path", text), kRegistryInvalidHandle);
    EXPECT_FALSE(store_.keyExists(kLM, "Software\\LXS\\Other"));

    Registry created("Software\\LXS\\Other", kLM, kKeySettingsAccess, true, store_);
    EXPECT_TRUE(created.IsOpen());
    EXPECT_EQ(created.GetKey(), "Software\\LXS\\Other");
    RegistryStore reloaded(file());
    ASSERT_TRUE(reloaded.load());
    EXPECT_TRUE(reloaded.keyExists(kLM, "software\\lxs\\other"));

    Registry existing("SOFTWARE\\LXS\\LIBRAXIS", kLM, kKeyRead, false, store_);
    ASSERT_TRUE(existing.IsOpen());
    EXPECT_EQ(existing.GetValue("path", text), kRegistryOk);
    EXPECT_EQ(text, "abcdef");
    existing.Close();
    EXPECT_FALSE(existing.IsOpen());
    EXPECT_EQ(existing.GetValue("path", text), kRegistryInvalidHandle);
}

TEST_F(RegistryTest, CutsAStringToFitTheBuffer)
{
    struct Case {
        unsigned long size;
        long result;
        const char* text;
        unsigned long written;
    };
    // The size counts the closing zero, on the way in and out. With 7 the text just fits. With 6
    // it is cut to abcde plus the zero, and the result says there is more. With 1 there is room
    // for the zero alone.
    const Case cases[] = {
        {100, kRegistryOk, "abcdef", 7},
        {7, kRegistryOk, "abcdef", 7},
        {6, kRegistryMoreData, "abcde", 6},
        {1, kRegistryMoreData, "", 1},
    };
    Registry key(kKey, kLM, kKeyRead, false, store_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Eight extra bytes lie behind the size the call is told, so a write past the end hits a #
        // that is checked and not foreign memory.
        std::vector<char> buffer(c.size + 8, '#');
        unsigned long size = c.size;
        EXPECT_EQ(key.GetValue("Path", buffer.data(), &size), c.result);
        EXPECT_EQ(size, c.written);
        EXPECT_STREQ(buffer.data(), c.text);
        EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
    }

    // A size of 0 leaves no room even for the closing zero, so the buffer stays untouched. A null
    // buffer is a question instead: the call succeeds and gives the size needed, 7.
    unsigned long size = 0;
    char untouched = '#';
    EXPECT_EQ(key.GetValue("Path", &untouched, &size), kRegistryMoreData);
    EXPECT_EQ(untouched, '#');
    EXPECT_EQ(key.GetValue("Path", nullptr, &size), kRegistryOk);
    EXPECT_EQ(size, 7u);
    size = 10;
    char buffer[10];
    EXPECT_EQ(key.GetValue("Missing", buffer, &size), kRegistryNotFound);
    // View exists but holds a number, which gives another code than a name that is not there.
    EXPECT_EQ(key.GetValue("View", buffer, &size), kRegistryInvalidData);
}

TEST_F(RegistryTest, ReadOnlyKeyRefusesWritesAndWriteOnlyKeyRefusesReads)
{
    const std::string before = readBytes(file());
    // Asking to create a key that already exists just opens it, so read access is enough here.
    Registry readOnly(kKey, kLM, kKeyRead, true, store_);
    ASSERT_TRUE(readOnly.IsOpen());
    EXPECT_EQ(readOnly.SetValue("Path", "changed"), kRegistryAccessDenied);
    EXPECT_EQ(readOnly.SetValue("View", 2UL), kRegistryAccessDenied);
    EXPECT_EQ(readBytes(file()), before);
    EXPECT_EQ(readOnly.SubKeys(), std::vector<std::string>{});
    ASSERT_TRUE(store_.createKey(kLM, std::string(kKey) + "\\BlankCD"));
    // The subkey was made through the store after this key was opened. It shows up because the
    // list is taken from the store at each call.
    EXPECT_EQ(readOnly.SubKeys(), std::vector<std::string>{"BlankCD"});

    Registry writeOnly(kKey, kLM, kKeyWrite, false, store_);
    std::string text;
    EXPECT_EQ(writeOnly.GetValue("Path", text), kRegistryAccessDenied);
    EXPECT_EQ(writeOnly.SetValue("Path", "changed"), kRegistryOk);
    // SubKeys has no result code, so a refusal shows as an empty list, although BlankCD is there.
    EXPECT_TRUE(writeOnly.SubKeys().empty());
    EXPECT_EQ(stringValue(store_, kLM, kKey, "Path"), "changed");
}

TEST_F(RegistryTest, RoundTripsDwordsAndTheDefaultValue)
{
    const unsigned long numbers[] = {0, 1, 0x2A, 0x7FFFFFFF, 0xFFFFFFFF};
    {
        Registry key(kKey, kLM, kKeySettingsAccess, true, store_);
        for (std::size_t i = 0; i < std::size(numbers); ++i)
            ASSERT_EQ(key.SetValue(("n" + std::to_string(i)).c_str(), numbers[i]), kRegistryOk);
        // One more than 32 bits can hold. Cutting it down would store 0, so it must be refused,
        // and the reload below must not find it.
        EXPECT_EQ(key.SetValue("big", 0x100000000UL), kRegistryInvalidParameter);
        // A null name means the default value; it is read back further down with an empty name.
        EXPECT_EQ(key.SetValue(nullptr, "title"), kRegistryOk);
        EXPECT_EQ(key.SetValue("lines", "a\nb"), kRegistryInvalidParameter);
    }
    RegistryStore reloaded(file());
    ASSERT_TRUE(reloaded.load());
    Registry key(kKey, kLM, kKeyRead, false, reloaded);
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        // Not one of the numbers stored, so a call that reports success without filling it in is
        // noticed.
        unsigned long value = 12345;
        EXPECT_EQ(key.GetValue(("N" + std::to_string(i)).c_str(), &value), kRegistryOk);
        EXPECT_EQ(value, numbers[i]);
    }
    unsigned long value = 0;
    EXPECT_EQ(key.GetValue("big", &value), kRegistryNotFound);
    EXPECT_EQ(key.GetValue("Path", &value), kRegistryInvalidData);
    std::string title;
    EXPECT_EQ(key.GetValue("", title), kRegistryOk);
    EXPECT_EQ(title, "title");
    EXPECT_NE(readBytes(file()).find("\"n4\"=dword:ffffffff\n"), std::string::npos);
}

TEST_F(RegistryTest, UsesTheProcessWideStoreUnlessTold)
{
    EnvironmentGuard env;
    // Points the default path into the test's directory, so that asking for the default store at
    // the end stays away from the user's own registry file.
    env.set("LIBRAXIS_REGISTRY", file("default-registry").c_str());
    setDefaultRegistryStore(&store_);
    {
        // Opened without naming a store, so the write must land in the one put in place above.
        Registry key("Software\\Swapped", kCU, kKeyAllAccess, true);
        EXPECT_EQ(key.SetValue("v", "1"), kRegistryOk);
    }
    EXPECT_EQ(stringValue(store_, kCU, "Software\\Swapped", "v"), "1");
    // Has to happen before the test ends: store_ goes away with the fixture, and the process-wide
    // pointer would be left pointing at it.
    setDefaultRegistryStore(nullptr);
    EXPECT_NE(&defaultRegistryStore(), &store_);
}

} // namespace
} // namespace libraxis::platform
