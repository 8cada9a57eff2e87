#pragma once
// The registry emulation: the per-machine and per-user values that Windows
// keeps in its registry live here in one human-editable text file per user.
//
// File format (the regedit export text format, in UTF-8 or any other bytes):
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_LOCAL_MACHINE\Software\LXS\Libraxis]
//   @="the key's default value"
//   "ViewerCommand"=".\\iview.exe"
//   "ViewSetting"=dword:00000001
//
// - The first line is "Windows Registry Editor Version 5.00" ("REGEDIT4" and a
//   UTF-8 byte-order mark are accepted when reading). An empty file is an
//   empty registry.
// - A key header holds the full path with its root: HKEY_LOCAL_MACHINE,
//   HKEY_CURRENT_USER or HKEY_CLASSES_ROOT (HKLM, HKCU, HKCR when reading).
//   A key implies its parent keys, as a registry does.
// - String values are quoted; inside the quotes `\\` stands for a backslash
//   and `\"` for a quote. Every other byte stands for itself (a tab, UTF-8,
//   Windows-1252). A backslash before any other character is kept as written
//   (people type `"C:\dir"`), and written back as `\\`. Line feeds cannot be
//   stored: setting a name, key or string that holds one is refused.
// - DWORD values are `dword:` and 1 to 8 hex digits; written with 8.
// - `@` names the key's default value (an empty value name; `""` reads the
//   same).
// - Lines beginning with `;` and blank lines are ignored. Comments are not
//   kept when the program rewrites the file.
// - Lines end with LF or CRLF; the writer writes LF.
// - Key paths, subkey names and value names are compared without regard to
//   ASCII case (bytes above 127 are compared exactly). The spelling of a key
//   or value's first creation is kept.
// - The writer writes the keys sorted case-insensitively by full path (a
//   key's subkeys follow it directly) and each key's values in the order they
//   were first created, so a second save of an unchanged store is
//   byte-for-byte the same and a diff between two saves is readable.
//
// Damaged and unknown content (the file is edited by people and may be cut
// short by a full disk or a crash of another tool):
// - Reading stops at the first malformed line (an unterminated string, a
//   header without its closing bracket, a value line before any key, a line
//   of binary junk, a line longer than 1 MiB, ...). Everything read before
//   that line is kept; nothing after it is guessed at, because a line that
//   is not understood may be the start of arbitrary damage. `load()` and
//   `loadFromText()` then return false and `lastError()` names the line.
// - When the program writes into such a file, it first keeps the damaged
//   original as "<file>.damaged" (".damaged.1", ".damaged.2", ... when that
//   name is taken), so that the part after the damage can be recovered by
//   hand, and a later damage does not overwrite an earlier copy.
// - Well-formed lines of types the program does not use (`hex:`,
//   `hex(2):`, ... with their `\` continuation lines) are skipped by the
//   readers of values but kept verbatim and written back unchanged in their
//   place; setting a value of the same name replaces them. Reading carries on
//   after them. Blocks of other roots (`[HKEY_USERS\...]`) and regedit's
//   deletion lines (`[-...]`, `"name"=-`) are skipped and not written back.
// - A file larger than 64 MiB is refused whole: it is not read, and it is
//   never overwritten by a write.
//
// Persistence: every change (createKey, setString, setDword, deleteValue) is
// written at once. It takes a lock file beside the file ("<file>.lock",
// QLockFile), reads the file again so that changes made by other processes or
// other store objects since `load()` are kept, applies the change, writes the
// whole file to a temporary file beside it and renames it over the file (the
// system's FileSystem::writeFileAtomically, not the one tests replace), and
// releases the lock. A change that alters nothing is not written. When the
// write fails the call returns false, the previous file stays whole and this
// store's in-memory view is left as it was before the call: it never shows a
// change that was not saved. After a successful write
// the view is the file as written, other writers' changes included.
//
// Reads are served from the in-memory view, which `load()` and every
// successful write refresh.
//
// Thread safety: the user-interface thread and the viewer threads use one
// store at the same time; every public member function takes the store's
// mutex, so calls are serialised. Writers in other processes (and other store
// objects on the same file) are kept apart by the lock file.

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace libraxis::platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE".
std::string_view registryRootName(RegistryRoot root);
// "HKCR", "HKCU", "HKLM".
std::string_view registryRootShortName(RegistryRoot root);
// The root named by a long or short name, in any case.
std::optional<RegistryRoot> registryRootFromName(std::string_view name);

enum class RegistryValueType {
    String,
    Dword,
    // A well-formed value of a type the program does not use (hex, ...);
    // `text` holds its line(s) as written in the file.
    Other,
};

struct RegistryValue {
    std::string name; // empty for the key's default value
    RegistryValueType type = RegistryValueType::String;
    std::string text; // String: the bytes; Other: the verbatim file lines
    std::uint32_t dword = 0;

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

namespace detail {

// Orders lower-cased full key paths component by component: the backslash
// sorts before every other byte, so a key's subkeys follow it directly.
struct RegistryPathLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

struct RegistryKeyData {
    RegistryRoot root = RegistryRoot::LocalMachine;
    std::string path; // without the root; the spelling of each part's first creation
    std::vector<RegistryValue> values;
    // Lower-cased value name to its place in `values`, so that a file with
    // many values in one key reads in linear time.
    std::unordered_map<std::string, std::size_t> index;
};

// Lower-cased "root\path" to key.
using RegistryKeyMap = std::map<std::string, RegistryKeyData, RegistryPathLess>;

} // namespace detail

class RegistryStore {
public:
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

    // The store of the file at `path`; nothing is read until `load()`.
    explicit RegistryStore(std::string path);
    virtual ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    // $LIBRAXIS_REGISTRY when set, otherwise
    // $XDG_CONFIG_HOME/libraxis/registry (XDG_CONFIG_HOME defaulting to
    // ~/.config; a relative XDG_CONFIG_HOME is ignored, as XDG says).
    static std::string defaultPath();

    const std::string& path() const { return path_; }

    // Reads the file into the in-memory view, replacing it. A missing file
    // is an empty registry (true). False when the file cannot be read or is
    // too large (the view is then empty) or is damaged (the view holds what
    // was read before the damage); `lastError()` says why.
    bool load();
    // The same as `load()` from text in memory; the file is not touched.
    bool loadFromText(std::string_view text);
    // The in-memory view in the file format.
    std::string toText() const;
    // Why the last load, reload or write failed or stopped early; empty
    // when it did not.
    std::string lastError() const;

    // The empty key path names the root itself, which always exists.
    bool keyExists(RegistryRoot root, std::string_view key) const;
    // Creates the key and its missing parents. True when it exists afterwards.
    bool createKey(RegistryRoot root, std::string_view key);

    // An empty name is the key's default value. False when the key or value
    // is missing or the value has another type.
    bool getString(RegistryRoot root, std::string_view key, std::string_view name,
                   std::string& out) const;
    bool getDword(RegistryRoot root, std::string_view key, std::string_view name,
                  std::uint32_t& out) const;
    std::optional<RegistryValue> value(RegistryRoot root, std::string_view key,
                                       std::string_view name) const;

    // Create the key when missing. False when the write failed or the name,
    // key or string holds a line feed.
    bool setString(RegistryRoot root, std::string_view key, std::string_view name,
                   std::string_view value);
    bool setDword(RegistryRoot root, std::string_view key, std::string_view name,
                  std::uint32_t value);
    // True when the value is absent afterwards (also when it never existed).
    bool deleteValue(RegistryRoot root, std::string_view key, std::string_view name);

    // The names of the key's direct subkeys, sorted case-insensitively.
    std::vector<std::string> subkeys(RegistryRoot root, std::string_view key) const;
    // The key's values in file order.
    std::vector<RegistryValue> values(RegistryRoot root, std::string_view key) const;

protected:
    // Replaces the file at `path` with `bytes` atomically (a temporary file
    // beside it, renamed over it). False leaves the file as it was. Virtual
    // so that tests can make a write fail.
    virtual bool commitFile(const std::string& path, const std::string& bytes);

private:
    using KeyMap = detail::RegistryKeyMap;

    template <typename Change>
    bool writeChange(Change&& change);

    const std::string path_;
    mutable std::mutex mutex_; // guards everything below
    KeyMap keys_;
    std::string lastError_;
};

// The process-wide store on `RegistryStore::defaultPath()`, created and
// loaded on first use.
RegistryStore& defaultRegistryStore();
// Makes `store` the process-wide store (for tests); nullptr restores the
// default one. The caller keeps ownership and keeps the store alive.
void setDefaultRegistryStore(RegistryStore* store);

} // namespace libraxis::platform
