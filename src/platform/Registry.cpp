/*
 * Gives access to one key of a RegistryStore through calls that return status codes. The
 * constructor opens or creates the key, and each later call first checks that the key is open and
 * that the access mask permits the operation. Reads then check the stored type, and writes check
 * their input before the store is touched. Closing only marks this object as closed; the store
 * keeps its contents.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace libraxis::platform {
namespace {

// A null name becomes the empty name, so the calls below can pass on either.
std::string_view valueName(const char* name) { return name ? std::string_view(name) : std::string_view(); }

} // namespace

Registry::Registry(std::string_view keyName, RegistryRoot root, unsigned long access, bool create,
                   RegistryStore& store)
    : store_(store), key_(keyName), root_(root), access_(access)
{
    // Failure is not reported here: the object stays closed, and later reads and writes return
    // kRegistryInvalidHandle.
    open_ = create ? store_.createKey(root_, key_) : store_.keyExists(root_, key_);
}

Registry::~Registry() { Close(); }

void Registry::Close() { open_ = false; }

long Registry::readable() const
{
    if (!open_)
        return kRegistryInvalidHandle;
    return (access_ & kKeyQueryValue) ? kRegistryOk : kRegistryAccessDenied;
}

long Registry::writable() const
{
    if (!open_)
        return kRegistryInvalidHandle;
    return (access_ & kKeySetValue) ? kRegistryOk : kRegistryAccessDenied;
}

long Registry::GetValue(const char* name, char* buffer, unsigned long* size)
{
    std::string text;
    // The string overload does the look-up, so access, missing-value and type errors come before
    // any complaint about size.
    if (const long result = GetValue(name, text); result != kRegistryOk)
        return result;
    if (!size)
        return kRegistryInvalidParameter;
    // Without a buffer this is a size query: "hello" reports 6, the ending null included.
    if (!buffer) {
        *size = static_cast<unsigned long>(text.size() + 1);
        return kRegistryOk;
    }
    // Must come before the subtraction below, which would wrap around for a size of 0.
    if (*size == 0)
        return kRegistryMoreData;
    // One byte is kept for the ending null. "hello" with a size of 4 gives "hel", sets the size to
    // 4 and returns kRegistryMoreData; the size needed comes only from a call without a buffer.
    const std::size_t copied = std::min<std::size_t>(text.size(), *size - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
    *size = static_cast<unsigned long>(copied + 1);
    return copied < text.size() ? kRegistryMoreData : kRegistryOk;
}

long Registry::GetValue(const char* name, std::string& out)
{
    if (const long result = readable(); result != kRegistryOk)
        return result;
    const std::optional<RegistryValue> found = store_.value(root_, key_, valueName(name));
    if (!found)
        return kRegistryNotFound;
    // Types are not converted: a number read as text is an error, and out keeps its former
    // content.
    if (found->type != RegistryValueType::String)
        return kRegistryInvalidData;
    out = found->text;
    return kRegistryOk;
}

long Registry::GetValue(const char* name, unsigned long* value)
{
    if (const long result = readable(); result != kRegistryOk)
        return result;
    if (!value)
        return kRegistryInvalidParameter;
    const std::optional<RegistryValue> found = store_.value(root_, key_, valueName(name));
    if (!found)
        return kRegistryNotFound;
    if (found->type != RegistryValueType::Dword)
        return kRegistryInvalidData;
    *value = found->dword;
    return kRegistryOk;
}

long Registry::SetValue(const char* name, const char* text)
{
    if (const long result = writable(); result != kRegistryOk)
        return result;
    // Line breaks are refused in both the name and the text; an empty text is accepted.
    if (!text || std::strchr(text, '\n') || valueName(name).find('\n') != std::string_view::npos)
        return kRegistryInvalidParameter;
    return store_.setString(root_, key_, valueName(name), text) ? kRegistryOk : kRegistryCannotWrite;
}

long Registry::SetValue(const char* name, unsigned long value)
{
    if (const long result = writable(); result != kRegistryOk)
        return result;
    // unsigned long can be 64 bits wide, and the cast below would silently turn 0x100000000 into
    // 0.
    if (value > 0xFFFFFFFFUL || valueName(name).find('\n') != std::string_view::npos)
        return kRegistryInvalidParameter;
    return store_.setDword(root_, key_, valueName(name), static_cast<std::uint32_t>(value)) ? kRegistryOk
                                                                                            : kRegistryCannotWrite;
}

std::vector<std::string> Registry::SubKeys() const
{
    // A closed key or missing enumeration right gives an empty list, which looks the same as a key
    // without subkeys.
    if (!open_ || !(access_ & kKeyEnumerateSubKeys))
        return {};
    return store_.subkeys(root_, key_);
}

} // namespace libraxis::platform
