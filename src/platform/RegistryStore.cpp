/*
 * Keeps registry keys and values in memory as a case-insensitive map and mirrors them in a text
 * file in the format of Windows registry exports. Reading runs from readWhole through parseText to
 * a Parser, which fills the map until the first bad line; serialize turns the map back into text.
 * Lookups answer from the map under mutex_. Changes go through writeChange, which takes a lock
 * file, reads the file afresh, applies the change to that copy and replaces both file and map. A
 * change therefore builds on what other processes have written, not on what this store loaded
 * earlier.
 */
#include "platform/RegistryStore.h"

#include "platform/FileSystem.h"

#include "platform/Environment.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

namespace libraxis::platform {
namespace {

// The name for the copy of a damaged file: "<file>.damaged", or when that is
// taken "<file>.damaged.1", ".2", ...: each damage keeps its own copy, so a
// second damage never overwrites what the first left to recover.
std::string freeDamagedCopyName(const std::string& path)
{
    const std::string base = path + ".damaged";
    // The error_code overload of exists keeps a failed lookup from throwing.
    std::error_code error;
    if (!std::filesystem::exists(base, error))
        return base;
    for (unsigned n = 1;; ++n) {
        std::string name = base + "." + std::to_string(n);
        if (!std::filesystem::exists(name, error))
            return name;
    }
}

// Both headers are accepted on reading, but serialize writes this one, so a file with the old
// header gets the new one at its next real change. The comparison is exact, including case.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kOldHeader = "REGEDIT4";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// A writer holds the lock for one read and one write of a small file. A lock
// left by a crashed process on this machine is broken at once (QLockFile sees
// that its process is gone); one held by a hung process, or by another machine
// sharing the home directory, counts as stale after this time.
constexpr int kStaleLockMs = 15000;
// Longer than kStaleLockMs on purpose: a waiter that starts just after a hung holder took the lock
// still sees it turn stale after 15 s and can break it before giving up at 20 s.
constexpr qint64 kLockWaitMs = 20000;

struct RootName {
    RegistryRoot root;
    std::string_view name;
    std::string_view shortName;
};

// The last entry doubles as the fallback of registryRootName and registryRootShortName, so
// reordering the table changes what they give for an unlisted root.
constexpr std::array<RootName, 3> kRoots{{
    {RegistryRoot::ClassesRoot, "HKEY_CLASSES_ROOT", "HKCR"},
    {RegistryRoot::CurrentUser, "HKEY_CURRENT_USER", "HKCU"},
    {RegistryRoot::LocalMachine, "HKEY_LOCAL_MACHINE", "HKLM"},
}};

// Folds ASCII letters and nothing else, independent of the locale. Bytes of multi-byte UTF-8
// characters pass unchanged, so names that differ in the case of an accented letter are different
// names.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

bool hasLineFeed(std::string_view text) { return text.find('\n') != std::string_view::npos; }

// Carriage returns are not blanks here; LineReader has already removed those at the end of a line.
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Blanks after the backslash are ignored, so a line ending in a backslash and a space still
// continues.
bool endsWithContinuation(std::string_view line)
{
    line = trimmed(line);
    return !line.empty() && line.back() == '\\';
}

QString qtPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// The parts of a key path; empty parts (doubled, leading or trailing
// backslashes) are dropped. Nothing when the path cannot be stored.
std::optional<std::vector<std::string_view>> keyParts(std::string_view path)
{
    // The file is line based and has no escape for a line feed, so such a name would split its key
    // header in two.
    if (hasLineFeed(path))
        return std::nullopt;
    // The parts are views into `path`; the caller's text must stay alive as long as they are used.
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        // For `\Software\\App\` the loop meets an empty part, "Software", an empty part and "App",
        // and returns the two names. An empty path returns an empty list, which stands for the
        // root itself.
        const std::size_t slash = path.find('\\');
        const std::string_view part = path.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// Builds the lowercase form under which the map stores a key: CurrentUser with the parts
// "Software" and "App" gives `hkey_current_user\software\app`. The long root name is used whatever
// form the caller or the file had.
std::string mapKey(RegistryRoot root, const std::vector<std::string_view>& parts)
{
    std::string key = lowered(registryRootName(root));
    for (std::string_view part : parts) {
        key += '\\';
        key += lowered(part);
    }
    return key;
}

using KeyMap = detail::RegistryKeyMap;
using KeyData = detail::RegistryKeyData;

// The key and its missing parents; existing keys keep their spelling.
KeyData& ensureKey(KeyMap& keys, RegistryRoot root, const std::vector<std::string_view>& parts)
{
    // Walks down from the root with two strings: `key` is the lowercase map key, `path` the
    // spelling to show. After each step `path` is taken from the stored entry, so when "Software"
    // exists, asking for `SOFTWARE\App` creates `Software\App`. This walk gives every key its
    // parents, which subkeys relies on.
    std::string key = lowered(registryRootName(root));
    std::string path;
    // An empty path means the root's own entry. The loop below does not create that entry, so a
    // root can have subkeys without being in the map itself.
    if (parts.empty())
        return keys.try_emplace(key, KeyData{root, std::string(), {}, {}}).first->second;
    KeyData* data = nullptr;
    for (std::string_view part : parts) {
        key += '\\';
        key += lowered(part);
        std::string spelled = path.empty() ? std::string(part) : path + '\\' + std::string(part);
        data = &keys.try_emplace(key, KeyData{root, std::move(spelled), {}, {}}).first->second;
        path = data->path;
    }
    return *data;
}

// Null means either a path that cannot be stored or a key that is not there. The pointer leads
// into the map, so callers hold mutex_ for as long as they use it.
const KeyData* findKey(const KeyMap& keys, RegistryRoot root, std::string_view path)
{
    const auto parts = keyParts(path);
    if (!parts)
        return nullptr;
    const auto found = keys.find(mapKey(root, *parts));
    return found == keys.end() ? nullptr : &found->second;
}

// `index` maps the lowercase name to the position in `values`. The two must always agree, which is
// why putValue and removeValue change them together.
const RegistryValue* findValue(const KeyData& key, std::string_view name)
{
    const auto found = key.index.find(lowered(name));
    return found == key.index.end() ? nullptr : &key.values[found->second];
}

// Sets a value: an existing one of the same name keeps its place and spelling.
void putValue(KeyData& key, RegistryValue value)
{
    // The position is noted before the push_back, so it is that of the new element. If the name is
    // already indexed, try_emplace changes nothing and `slot` shows where the old value lies. When
    // a file lists a name twice, the later data thus wins in the earlier place.
    const auto [slot, added] = key.index.try_emplace(lowered(value.name), key.values.size());
    if (added) {
        key.values.push_back(std::move(value));
        return;
    }
    RegistryValue& existing = key.values[slot->second];
    // The old spelling has to be saved into the new value first, because the next line overwrites
    // the whole entry. Setting "COLOR" over "Color" leaves "Color" with the new data.
    value.name = std::move(existing.name);
    existing = std::move(value);
}

void removeValue(KeyData& key, std::string_view name)
{
    const auto found = key.index.find(lowered(name));
    if (found == key.index.end())
        return;
    key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(found->second));
    // Erasing moves later values one place forward, so their stored positions are wrong until the
    // index is rebuilt.
    key.index.clear();
    for (std::size_t i = 0; i < key.values.size(); ++i)
        key.index.emplace(lowered(key.values[i].name), i);
}

// ---- reading ----

class LineReader {
public:
    // Keeps a view and copies nothing; the text must outlive the reader and the lines it hands
    // out.
    explicit LineReader(std::string_view text) : text_(text) {}

    // The next line without its LF and any CRs before it; `tooLong` when it
    // exceeds the cap.
    bool next(std::string_view& line, bool& tooLong)
    {
        // Text that ends with a line feed gives no extra empty line after it.
        if (pos_ >= text_.size())
            return false;
        const std::size_t end = text_.find('\n', pos_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        line = text_.substr(pos_, stop - pos_);
        pos_ = end == std::string_view::npos ? text_.size() : end + 1;
        while (!line.empty() && line.back() == '\r') // also "\r\r\n" from a twice-converted file
            line.remove_suffix(1);
        ++number_;
        // The line is still handed out and counted when it is too long; refusing it is left to the
        // caller. Exactly kMaxLineBytes is accepted.
        tooLong = line.size() > RegistryStore::kMaxLineBytes;
        return true;
    }

    std::size_t number() const { return number_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t number_ = 0;
};

// Reads a quoted string whose opening quote is at `pos`. Returns the
// position after the closing quote, or npos when the string is unterminated.
std::size_t readQuoted(std::string_view line, std::size_t pos, std::string& out)
{
    // The increment in the loop's first part steps over the opening quote. Characters are appended
    // to `out`, so it should start empty, and it holds a partial string when npos is returned.
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '"')
            return pos + 1;
        // A backslash escapes just another backslash or a quote. `a\\b` and `a\b` both read as
        // `a\b`, so a hand-written path with single backslashes survives, and appendQuoted writes
        // it back doubled.
        if (c == '\\' && pos + 1 < line.size() && (line[pos + 1] == '\\' || line[pos + 1] == '"'))
            ++pos;
        out += line[pos];
    }
    return std::string_view::npos;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "hex:", "hex(2):", or any other "word:" / "word(tag):" type prefix.
bool startsWithTypeTag(std::string_view data)
{
    // In `hex(2):00` the letters end at position 3, the tag runs from 4 to 5, and the colon
    // follows the bracket. `hex():` is refused for its empty tag and `:00` for having no word.
    std::size_t pos = 0;
    while (pos < data.size() && isAsciiLetter(data[pos]))
        ++pos;
    if (pos == 0)
        return false;
    if (pos < data.size() && data[pos] == '(') {
        const std::size_t open = ++pos;
        while (pos < data.size() && (isHexDigit(data[pos]) || isAsciiLetter(data[pos])))
            ++pos;
        if (pos == open || pos >= data.size() || data[pos] != ')')
            return false;
        ++pos;
    }
    return pos < data.size() && data[pos] == ':';
}

struct ParseOutcome {
    bool complete = true;
    std::string error; // "line N: what; ..." when not complete
};

// Fills `keys` as it goes and stops at the first line it cannot understand. What was read before
// that line stays in the map, so a damaged file still yields its beginning, with ParseOutcome
// saying where it broke off.
class Parser {
public:
    Parser(std::string_view text, KeyMap& keys) : lines_(text), keys_(keys) {}

    ParseOutcome run()
    {
        std::string_view line;
        bool tooLong = false;
        // An empty text counts as complete and holds no keys; a header is demanded once there is a
        // first line.
        if (!lines_.next(line, tooLong))
            return {};
        if (tooLong)
            return fail("line longer than 1 MiB");
        // The byte order mark must go before the comparison, since trimmed removes just spaces and
        // tabs.
        if (line.substr(0, kUtf8Bom.size()) == kUtf8Bom)
            line.remove_prefix(kUtf8Bom.size());
        line = trimmed(line);
        if (line != kHeader && line != kOldHeader)
            return fail("not a registry file (the first line is not \"" + std::string(kHeader) + "\")");
        while (lines_.next(line, tooLong)) {
            if (tooLong)
                return fail("line longer than 1 MiB");
            const std::string_view text = trimmed(line);
            if (text.empty() || text.front() == ';')
                continue;
            std::string why;
            if (text.front() == '[')
                why = keyHeader(text);
            else if (text.front() == '"' || text.front() == '@')
                why = valueLine(line, text);
            else
                why = "not a key, value or comment line";
            // fail reports the number of the last line read. For an overlong continuation that is
            // the continuation line, not the one where the value began.
            if (!why.empty())
                return fail(why);
        }
        return {};
    }

private:
    ParseOutcome fail(const std::string& why) const
    {
        return {false, "line " + std::to_string(lines_.number()) + ": " + why + "; the rest of the file is ignored"};
    }

    std::string keyHeader(std::string_view text)
    {
        // Both are reset before anything is checked, so values after a skipped header cannot land
        // in the key that came before it.
        current_ = nullptr;
        skipping_ = false;
        // The last bracket closes the header, so a key name may itself contain one: `[HKCU\a]b]`
        // names the key `a]b`.
        const std::size_t close = text.rfind(']');
        if (close == std::string_view::npos)
            return "key header without its closing bracket";
        if (close + 1 != text.size())
            return "text after a key header";
        const std::string_view inner = text.substr(1, close - 1);
        if (!inner.empty() && inner.front() == '-') {
            skipping_ = true; // a deletion; this file is a snapshot, not a list of changes
            return {};
        }
        // For `HKCU\Software\App` the root name is `HKCU` and the rest `Software\App`. Without a
        // backslash the whole text is the root name and the rest is empty, which selects the
        // root's own entry.
        const std::size_t slash = inner.find('\\');
        const std::string_view rootName = inner.substr(0, slash);
        const auto root = registryRootFromName(rootName);
        if (!root) {
            if (!startsWithNoCase(rootName, "HKEY_"))
                return "key header without a known root";
            skipping_ = true; // HKEY_USERS and the like: not ours
            return {};
        }
        const std::string_view rest = slash == std::string_view::npos ? std::string_view() : inner.substr(slash + 1);
        // keyParts gives nothing only for a line feed, and a line from LineReader has none, so the
        // result can be dereferenced unchecked. The key is created here, so one without values is
        // kept too.
        current_ = &ensureKey(keys_, *root, *keyParts(rest));
        return {};
    }

    std::string valueLine(std::string_view line, std::string_view text)
    {
        // Inside a skipped block the value is parsed like any other and dropped at the end, so a
        // malformed line there still ends the reading.
        if (!current_ && !skipping_)
            return "value before the first key";
        RegistryValue value;
        std::size_t pos = 0;
        // `@` leaves the name empty, which is the key's default value. A quoted empty name leads
        // to the same entry.
        if (text.front() == '@') {
            pos = 1;
        } else {
            pos = readQuoted(text, 0, value.name);
            if (pos == std::string_view::npos)
                return "value name without its closing quote";
        }
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        if (pos >= text.size() || text[pos] != '=')
            return "value name not followed by =";
        ++pos;
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
        const std::string_view data = text.substr(pos);
        if (data.empty())
            return "value without data";
        if (data.front() == '"') {
            const std::size_t end = readQuoted(data, 0, value.text);
            if (end == std::string_view::npos)
                return "string value without its closing quote";
            if (end != data.size())
                return "text after a string value";
            value.type = RegistryValueType::String;
        } else if (startsWithNoCase(data, "dword:")) {
            const std::string_view digits = data.substr(6);
            // At most eight digits fit 32 bits, and checking each one first means stoul can
            // neither overflow nor throw. `dword:1f` gives 31.
            if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), isHexDigit))
                return "dword value without 1 to 8 hex digits";
            value.type = RegistryValueType::Dword;
            value.dword = static_cast<std::uint32_t>(std::stoul(std::string(digits), nullptr, 16));
        } else if (data == "-") {
            return {}; // a deletion; see keyHeader
        } else if (startsWithTypeTag(data)) {
            value.type = RegistryValueType::Other;
            // Keeps the untrimmed line, name included, so that appendValue can write data of a
            // type this store does not interpret just as it was read.
            value.text = std::string(line);
            // The continuation lines must be consumed even when the value is dropped; otherwise
            // run would take the next one for a line of its own and report damage.
            if (!readContinuation(value.text, line))
                return "line longer than 1 MiB";
        } else {
            return "value data of no known form";
        }
        if (current_)
            putValue(*current_, std::move(value));
        return {};
    }

    // Appends the `\`-continued lines of a value of another type. At the end
    // of the text a dangling continuation gets an empty line, which is what
    // reading the written value back gives, so a round trip is stable.
    bool readContinuation(std::string& raw, std::string_view last)
    {
        // `last` is replaced by each line read, so the loop ends after the first one without a
        // trailing backslash. `hex:01,\` followed by `02` becomes one value text of two lines.
        while (endsWithContinuation(last)) {
            bool tooLong = false;
            if (!lines_.next(last, tooLong)) {
                raw += '\n';
                break;
            }
            if (tooLong)
                return false;
            raw += '\n';
            raw += last;
        }
        return true;
    }

    LineReader lines_;
    KeyMap& keys_;
    KeyData* current_ = nullptr;
    bool skipping_ = false; // inside a block that is not kept
};

ParseOutcome parseText(std::string_view text, KeyMap& keys)
{
    // Cleared before the size check, so a refused text leaves an empty map and not the previous
    // contents.
    keys.clear();
    if (text.size() > RegistryStore::kMaxFileBytes)
        return {false, "larger than 64 MiB; not read"};
    return Parser(text, keys).run();
}

// ---- writing ----

void appendQuoted(std::string& out, std::string_view text)
{
    // The counterpart of readQuoted: both characters it unescapes are escaped here, so a string
    // without a line feed reads back unchanged.
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

void appendValue(std::string& out, const RegistryValue& value)
{
    // The raw text already contains the name and the equals sign, so nothing is put in front of
    // it.
    if (value.type == RegistryValueType::Other) {
        out += value.text;
        out += '\n';
        return;
    }
    if (value.name.empty())
        out += '@';
    else
        appendQuoted(out, value.name);
    out += '=';
    if (value.type == RegistryValueType::String) {
        appendQuoted(out, value.text);
    } else {
        static constexpr char kDigits[] = "0123456789abcdef";
        out += "dword:";
        // Goes from the highest four bits to the lowest and so writes eight digits every time: 31
        // becomes `0000001f`.
        for (int shift = 28; shift >= 0; shift -= 4)
            out += kDigits[(value.dword >> shift) & 0xF];
    }
    out += '\n';
}

// The output depends on the map alone: keys in map order, values in their stored order. Equal
// contents give equal text, which writeChange uses to tell whether a change did anything.
std::string serialize(const KeyMap& keys)
{
    std::string out(kHeader);
    out += "\n\n";
    for (const auto& [lower, key] : keys) {
        out += '[';
        out += registryRootName(key.root);
        if (!key.path.empty()) {
            out += '\\';
            out += key.path;
        }
        out += "]\n";
        for (const RegistryValue& value : key.values)
            appendValue(out, value);
        out += '\n';
    }
    return out;
}

// ---- files ----

enum class FileState { Missing, Read, Failed };

// The file's text, read by the rule of every whole-file read (FileSystem.h):
// only a regular file, and none larger than the limit.
FileState readWhole(const std::string& path, std::string& out, std::string& error)
{
    switch (const int code = readWholeFile(path, out, RegistryStore::kMaxFileBytes)) {
    case 0:
        return FileState::Read;
    // A missing file, or a path with a non-directory in the middle, is no error for reading; the
    // store then starts empty. The other failures are kept apart so that writeChange does not
    // replace a file it could not read.
    case ENOENT:
    case ENOTDIR:
        return FileState::Missing;
    case EISDIR:
    case EINVAL:
        error = path + ": not a regular file";
        return FileState::Failed;
    case EFBIG:
        error = path + ": larger than 64 MiB; not read";
        return FileState::Failed;
    default:
        error = path + ": cannot be read: " + std::strerror(code);
        return FileState::Failed;
    }
}

// QLockFile::tryLock with a timeout pauses a tenth of a second and more
// between its tries, while another writer holds the lock only for one read
// and one write of the file; so poll with short pauses instead (the
// user-interface thread may be the one waiting).
bool takeLock(QLockFile& lock)
{
    QDeadlineTimer deadline(kLockWaitMs);
    int pauseMs = 1;
    // tryLock(0) returns at once, so the waiting happens in the sleep below: 1, 2, 4, 8, 16, then
    // 25 ms each time. A lock held by someone else is retried until the deadline; another error,
    // such as missing permission, ends the attempt immediately.
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        pauseMs = std::min(pauseMs * 2, 25);
    }
    return true;
}

// Guards both pointers below, so that the default store is created once even when several threads
// ask for it first.
std::mutex defaultStoreMutex;
RegistryStore* defaultStoreOverride = nullptr;
std::unique_ptr<RegistryStore> ownDefaultStore;

} // namespace

// Places a key's descendants directly behind it: `app`, `app\x`, `app 2`. By plain byte value the
// space would rank below the backslash and `app 2` would come between the two. Adding one to the
// other bytes keeps rank 0 for the backslash alone.
bool detail::RegistryPathLess::operator()(std::string_view a, std::string_view b) const
{
    // The backslash ranks below every byte, other bytes by their value.
    const auto rank = [](char c) { return c == '\\' ? 0 : static_cast<unsigned char>(c) + 1; };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return rank(x) < rank(y); });
}

std::string_view registryRootName(RegistryRoot root)
{
    for (const RootName& entry : kRoots)
        if (entry.root == root)
            return entry.name;
    return kRoots.back().name;
}

std::string_view registryRootShortName(RegistryRoot root)
{
    for (const RootName& entry : kRoots)
        if (entry.root == root)
            return entry.shortName;
    return kRoots.back().shortName;
}

std::optional<RegistryRoot> registryRootFromName(std::string_view name)
{
    // Accepts the long and the short form in any case, for example `hkcu`.
    for (const RootName& entry : kRoots)
        if (equalsNoCase(name, entry.name) || equalsNoCase(name, entry.shortName))
            return entry.root;
    return std::nullopt;
}

RegistryStore::RegistryStore(std::string path) : path_(std::move(path)) {}

RegistryStore::~RegistryStore() = default;

std::string RegistryStore::defaultPath()
{
    if (auto file = registryFileOverride())
        return *file;
    std::string base;
    // A relative XDG_CONFIG_HOME is ignored in favour of `.config` under the home directory, so
    // the location does not depend on the current directory.
    if (auto config = environmentValue("XDG_CONFIG_HOME"); config && config->front() == '/') {
        base = *config;
    } else {
        auto home = environmentValue("HOME");
        base = (home ? *home : QFile::encodeName(QDir::homePath()).toStdString()) + "/.config";
    }
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/libraxis/registry";
}

// Runs `change` on a freshly read map and stores the result. keys_ is replaced at the very end, so
// after a failure the store still answers with its former contents and lastError_ tells why.
// `change` runs with mutex_ held and must not call the store's public methods.
template <typename Change>
bool RegistryStore::writeChange(Change&& change)
{
    // The mutex orders the threads sharing this store, the lock file the processes sharing the
    // file. The mutex is held during the wait for the lock file too, so readers of this store wait
    // along with it.
    std::lock_guard guard(mutex_);
    const QString file = qtPath(path_);
    // The directory has to exist first, because the lock file is created in it.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        lastError_ = path_ + ": its directory cannot be created";
        return false;
    }
    QLockFile lock(file + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!takeLock(lock)) {
        lastError_ = path_ + ": the lock file beside it cannot be taken";
        return false;
    }

    // Start from the file as it is now, not from what this store loaded.
    std::string current;
    std::string error;
    const FileState state = readWhole(path_, current, error);
    // Stopping here keeps a file that exists but could not be read from being replaced by one
    // holding just the new change.
    if (state == FileState::Failed) {
        lastError_ = error + "; not written";
        return false;
    }
    KeyMap fresh;
    ParseOutcome outcome;
    // A missing file leaves the map empty and the outcome complete, so the first change creates
    // the file.
    if (state == FileState::Read)
        outcome = parseText(current, fresh);

    // Compares the two serialized maps, not the file's bytes. Setting a value to what it already
    // holds, or deleting an absent one, writes nothing, and differences in comments or spacing do
    // not cause a rewrite.
    const std::string before = serialize(fresh);
    change(fresh);
    const std::string after = serialize(fresh);
    if (after != before) {
        if (!outcome.complete) {
            // `fresh` holds only what came before the damage, so writing it would lose the rest.
            // The original bytes are therefore saved first, and if that fails the file stays
            // untouched.
            const std::string copy = freeDamagedCopyName(path_);
            if (!commitFile(copy, current)) {
                lastError_ = path_ + ": damaged, and its copy " + copy + " cannot be written; not written";
                return false;
            }
        }
        if (!commitFile(path_, after)) {
            lastError_ = path_ + ": cannot be written; the file is unchanged";
            return false;
        }
        // The file has just been rewritten from the map, so the damage no longer applies. When
        // nothing changed, the damaged file is still there and its message stays in lastError_,
        // although the result is true.
        outcome = {};
    }
    keys_ = std::move(fresh);
    lastError_ = outcome.complete ? std::string() : path_ + ": " + outcome.error;
    return true;
}

bool RegistryStore::load()
{
    std::lock_guard guard(mutex_);
    // Cleared before reading, so a file that cannot be read leaves an empty store. A damaged one
    // also returns false, but the keys ahead of the damage are kept.
    keys_.clear();
    std::string text;
    std::string error;
    switch (readWhole(path_, text, error)) {
    case FileState::Missing:
        lastError_.clear();
        return true;
    case FileState::Failed:
        lastError_ = error;
        return false;
    case FileState::Read:
        break;
    }
    const ParseOutcome outcome = parseText(text, keys_);
    lastError_ = outcome.complete ? std::string() : path_ + ": " + outcome.error;
    return outcome.complete;
}

// Replaces the map in memory and writes nothing. The next successful change starts from the file
// at path_ and replaces these keys with what it finds there.
bool RegistryStore::loadFromText(std::string_view text)
{
    std::lock_guard guard(mutex_);
    const ParseOutcome outcome = parseText(text, keys_);
    lastError_ = outcome.error;
    return outcome.complete;
}

std::string RegistryStore::toText() const
{
    std::lock_guard guard(mutex_);
    return serialize(keys_);
}

std::string RegistryStore::lastError() const
{
    std::lock_guard guard(mutex_);
    return lastError_;
}

bool RegistryStore::keyExists(RegistryRoot root, std::string_view key) const
{
    const auto parts = keyParts(key);
    if (!parts)
        return false;
    // A root exists even without an entry in the map, which ensureKey makes only for the root's
    // own values or header.
    if (parts->empty())
        return true;
    std::lock_guard guard(mutex_);
    return keys_.count(mapKey(root, *parts)) != 0;
}

bool RegistryStore::createKey(RegistryRoot root, std::string_view key)
{
    const auto parts = keyParts(key);
    if (!parts) {
        // The guard is confined to this branch because writeChange locks mutex_ itself.
        std::lock_guard guard(mutex_);
        lastError_ = "a key name cannot hold a line feed";
        return false;
    }
    if (parts->empty())
        return true;
    return writeChange([&](KeyMap& keys) { ensureKey(keys, root, *parts); });
}

// Returns a copy, which stays valid after the mutex is released and the map is replaced.
std::optional<RegistryValue> RegistryStore::value(RegistryRoot root, std::string_view key,
                                                  std::string_view name) const
{
    std::lock_guard guard(mutex_);
    const KeyData* data = findKey(keys_, root, key);
    if (!data)
        return std::nullopt;
    const RegistryValue* found = findValue(*data, name);
    if (!found)
        return std::nullopt;
    return *found;
}

bool RegistryStore::getString(RegistryRoot root, std::string_view key, std::string_view name,
                              std::string& out) const
{
    const auto found = value(root, key, name);
    // Nothing is converted between types: a value of another type counts as not found, and `out`
    // keeps what it had.
    if (!found || found->type != RegistryValueType::String)
        return false;
    out = found->text;
    return true;
}

bool RegistryStore::getDword(RegistryRoot root, std::string_view key, std::string_view name,
                             std::uint32_t& out) const
{
    const auto found = value(root, key, name);
    if (!found || found->type != RegistryValueType::Dword)
        return false;
    out = found->dword;
    return true;
}

bool RegistryStore::setString(RegistryRoot root, std::string_view key, std::string_view name,
                              std::string_view value)
{
    const auto parts = keyParts(key);
    if (!parts || hasLineFeed(name) || hasLineFeed(value)) {
        std::lock_guard guard(mutex_);
        lastError_ = "a key, value name or string cannot hold a line feed";
        return false;
    }
    // Creates the key and its parents when they are missing. The captured references and the views
    // in `parts` are good because the change runs before writeChange returns.
    return writeChange([&](KeyMap& keys) {
        putValue(ensureKey(keys, root, *parts),
                 RegistryValue{std::string(name), RegistryValueType::String, std::string(value), 0});
    });
}

bool RegistryStore::setDword(RegistryRoot root, std::string_view key, std::string_view name,
                             std::uint32_t value)
{
    const auto parts = keyParts(key);
    if (!parts || hasLineFeed(name)) {
        std::lock_guard guard(mutex_);
        lastError_ = "a key or value name cannot hold a line feed";
        return false;
    }
    return writeChange([&](KeyMap& keys) {
        putValue(ensureKey(keys, root, *parts),
                 RegistryValue{std::string(name), RegistryValueType::Dword, std::string(), value});
    });
}

bool RegistryStore::deleteValue(RegistryRoot root, std::string_view key, std::string_view name)
{
    const auto parts = keyParts(key);
    if (!parts)
        return true; // such a key cannot exist
    // Looks the key up and does not use ensureKey, so deleting from a missing key does not create
    // it. A missing key or value counts as success and leaves the file as it is.
    const std::string lowerKey = mapKey(root, *parts);
    return writeChange([&](KeyMap& keys) {
        if (const auto found = keys.find(lowerKey); found != keys.end())
            removeValue(found->second, name);
    });
}

std::vector<std::string> RegistryStore::subkeys(RegistryRoot root, std::string_view key) const
{
    std::vector<std::string> names;
    const auto parts = keyParts(key);
    if (!parts)
        return names;
    // The trailing backslash keeps siblings out: `...\software\` matches `...\software\app` but
    // not `...\software2`.
    const std::string prefix = mapKey(root, *parts) + '\\';
    std::lock_guard guard(mutex_);
    // The root is exempt from this check since it may have subkeys without an entry of its own.
    if (!parts->empty() && keys_.count(prefix.substr(0, prefix.size() - 1)) == 0)
        return names;
    // Entries sharing a prefix lie next to each other in the map, so the scan starts at the first
    // and stops at the first that differs. With `app` and `app\colors` below the prefix, the
    // second is skipped; no name is lost, as ensureKey gave `app` its own entry.
    for (auto it = keys_.lower_bound(prefix);
         it != keys_.end() && std::string_view(it->first).substr(0, prefix.size()) == prefix; ++it) {
        if (it->first.find('\\', prefix.size()) != std::string::npos)
            continue; // a deeper descendant
        // The name comes from the stored path, not the lowercase map key, to keep its spelling.
        // Directly below a root the path has no backslash and is the name itself.
        const std::string& path = it->second.path;
        const std::size_t slash = path.rfind('\\');
        names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
    }
    return names;
}

std::vector<RegistryValue> RegistryStore::values(RegistryRoot root, std::string_view key) const
{
    std::lock_guard guard(mutex_);
    const KeyData* data = findKey(keys_, root, key);
    // A missing key and a key without values both give an empty list; keyExists tells them apart.
    return data ? data->values : std::vector<RegistryValue>();
}

bool RegistryStore::commitFile(const std::string& path, const std::string& bytes)
{
    // The system's file operations, not the replaceable ones: tests that make
    // the library's saves fail do not mean the registry.
    return SystemFileSystem().writeFileAtomically(path, bytes) == 0;
}

RegistryStore& defaultRegistryStore()
{
    std::lock_guard guard(defaultStoreMutex);
    // Checked first, so the file at the default path is not touched while an override is set.
    if (defaultStoreOverride)
        return *defaultStoreOverride;
    if (!ownDefaultStore) {
        ownDefaultStore = std::make_unique<RegistryStore>(RegistryStore::defaultPath());
        // The result is not passed on: a missing or damaged file still gives a usable store, and
        // lastError tells what happened.
        ownDefaultStore->load();
    }
    return *ownDefaultStore;
}

// The store is not owned and must live as long as it is set or referenced. Null brings back the
// program's own store. References handed out earlier, such as the one a Registry object keeps,
// still lead to the former store.
void setDefaultRegistryStore(RegistryStore* store)
{
    std::lock_guard guard(defaultStoreMutex);
    defaultStoreOverride = store;
}

} // namespace libraxis::platform
