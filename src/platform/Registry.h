#pragma once
// One open key of the registry emulation (RegistryStore): the small wrapper
// through which the program reads and writes its registry values, with the
// access masks and result numbers of the Windows registry functions.
//
// Results: 0 on success, otherwise one of the kRegistry... numbers below.
// A value name that is null or empty names the key's default value.
//
// Reading a string into a caller's buffer: `*size` is the buffer size in
// bytes on entry. The string is copied, cut to fit when it is longer, and
// always ended with a zero byte; on return `*size` is the number of bytes
// written including that zero. A string that was cut gives
// kRegistryMoreData (234), so that a caller that tests for 0 does not take a
// shortened path for the real one; the buffer still holds the terminated
// beginning. A null buffer asks for the size: `*size` becomes the string's
// length plus one and the result is 0.
//
// A key opened without kKeySetValue in its access mask refuses SetValue
// (kRegistryAccessDenied); without kKeyQueryValue it refuses GetValue, and
// without kKeyEnumerateSubKeys SubKeys gives nothing. Creating a key does
// not depend on the access mask.
//
// A Registry object is used by one thread at a time; the store beneath it is
// shared safely between threads. The store must outlive the object.

#include "platform/RegistryStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace libraxis::platform {

// Access masks.
inline constexpr unsigned long kKeyQueryValue = 0x0001;
inline constexpr unsigned long kKeySetValue = 0x0002;
inline constexpr unsigned long kKeyCreateSubKey = 0x0004;
inline constexpr unsigned long kKeyEnumerateSubKeys = 0x0008;
inline constexpr unsigned long kKeyNotify = 0x0010;
inline constexpr unsigned long kKeyRead = 0x20019;
inline constexpr unsigned long kKeyWrite = 0x20006;
inline constexpr unsigned long kKeyAllAccess = 0xF003F;
// Read and write: the mask with which the program opens its settings keys.
inline constexpr unsigned long kKeySettingsAccess = 0x2001F;

// Results.
inline constexpr long kRegistryOk = 0;
inline constexpr long kRegistryNotFound = 2;         // no such value
inline constexpr long kRegistryAccessDenied = 5;     // the access mask does not allow it
inline constexpr long kRegistryInvalidHandle = 6;    // the key is not open
inline constexpr long kRegistryInvalidData = 13;     // the value has another type
inline constexpr long kRegistryInvalidParameter = 87; // null pointer, a line feed, a number above 32 bits
inline constexpr long kRegistryMoreData = 234;       // the string was cut to fit the buffer
inline constexpr long kRegistryCannotWrite = 1013;   // the registry file could not be written

class Registry {
public:
    // Opens `keyName` under `root`. With `create` the key and its missing
    // parents are created (and written); without it a missing key leaves the
    // object closed.
    Registry(std::string_view keyName, RegistryRoot root, unsigned long access, bool create,
             RegistryStore& store = defaultRegistryStore());
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    bool IsOpen() const { return open_; }
    // The key path as given when opening, without the root.
    const std::string& GetKey() const { return key_; }

    long GetValue(const char* name, char* buffer, unsigned long* size);
    long GetValue(const char* name, std::string& out);
    long GetValue(const char* name, unsigned long* value);
    long SetValue(const char* name, const char* text);
    // Values above 0xFFFFFFFF do not fit a DWORD and are refused.
    long SetValue(const char* name, unsigned long value);

    // The names of the key's direct subkeys, sorted case-insensitively.
    std::vector<std::string> SubKeys() const;

    void Close();

private:
    long readable() const;
    long writable() const;

    RegistryStore& store_;
    std::string key_;
    RegistryRoot root_;
    unsigned long access_;
    bool open_ = false;
};

} // namespace libraxis::platform
