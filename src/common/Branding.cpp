/*
 * Keeps the branding texts in one block of marked fields inside the binary, reads them at run time
 * and replaces them in an image of a built binary. Reading and patching both rely on the table
 * brandingFields for offsets, sizes and markers, so that table and the block's layout must change
 * together. A patch first looks up the field by name, then finds the block by its markers, and
 * writes only when every check has passed. Readers take the text between the marker and the first
 * zero.
 */
#include "common/Branding.h"

#include "text/CaseInsensitive.h"

#include <cstring>

namespace libraxis {
namespace {

// Builds a zero-filled field holding the marker followed by the default value.
template <std::size_t N>
struct Field {
    char bytes[N];
    // Clearing the array first supplies the zeros after the value, which is where readers stop.
    constexpr Field(std::string_view marker, std::string_view value) : bytes{}
    {
        std::size_t i = 0;
        for (char c : marker)
            bytes[i++] = c;
        for (char c : value)
            bytes[i++] = c;
    }
};

// The member order and sizes must match the offsets in brandingFields: three fields of 64 bytes
// and three of 128 make 576. The assertion below checks only that total, so swapping two members
// of equal size would still compile.
struct Block {
    Field<64> product;
    Field<64> program;
    Field<64> vendor;
    Field<128> owner;
    Field<128> company;
    Field<128> contact;
};
static_assert(sizeof(Block) == brandingBlockSize, "the branding fields must lie back to back");

// Deliberately not const: the compiler must read the bytes at run time, so a
// value patched into the built binary takes effect everywhere.
[[gnu::used]] Block brandingBlock{
    {"%1PRODUCTKEY%", "Libraxis"},
    {"%2PROGRAMKEY%", "Libraxis"},
    {"%3VENDORKEY%", "LXS"},
    {"%4OWNERKEY%", "Libraxis Documentation Services"},
    {"%5COMPANYKEY%", "Libraxis Documentation Services"},
    {"%6CONTACTKEY%", "documentation@libraxis.example"},
};

} // namespace

std::string_view brandingValue(BrandingValue value)
{
    // The enumerator is the index into the table, so both must keep the same order. Vendor, for
    // example, is entry 2: offset 128 plus a 12-byte marker puts its text at byte 140, with room
    // for 52 bytes.
    const BrandingField& field = brandingFields[static_cast<std::size_t>(value)];
    const char* base = reinterpret_cast<const char*>(&brandingBlock) + field.offset;
    const char* begin = base + field.marker.size();
    const std::size_t room = field.size - field.marker.size();
    // A patched field may lack its terminating zero; never read past the field.
    const void* zero = std::memchr(begin, 0, room);
    // The result is a view into the block, not a copy, and has no terminating zero when the text
    // fills the whole room.
    return {begin, zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - begin) : room};
}

std::string_view PRODUCTNAME() { return brandingValue(BrandingValue::Product); }
std::string_view PROGRAMNAME() { return brandingValue(BrandingValue::Program); }
std::string_view VENDORNAME() { return brandingValue(BrandingValue::Vendor); }
std::string_view OWNERNAME() { return brandingValue(BrandingValue::Owner); }
std::string_view COMPANYNAME() { return brandingValue(BrandingValue::Company); }
std::string_view CONTACTNAME() { return brandingValue(BrandingValue::Contact); }

std::optional<BrandingField> findBrandingField(std::string_view name)
{
    for (const BrandingField& field : brandingFields)
        if (iequals(name, field.name))
            return field;
    return std::nullopt;
}

std::optional<std::size_t> findBrandingBlock(std::string_view image)
{
    const std::string_view first = brandingFields[0].marker;
    std::optional<std::size_t> found;
    for (std::size_t pos = image.find(first); pos != std::string_view::npos; pos = image.find(first, pos + 1)) {
        // Later hits lie even closer to the end, so none of them could hold a whole block either.
        if (image.size() - pos < brandingBlockSize)
            break;
        bool complete = true;
        // The first marker alone proves little, since the same text may also stand elsewhere in a
        // binary, such as in the marker table; all six must stand at their offsets.
        for (const BrandingField& field : brandingFields)
            complete = complete && image.substr(pos + field.offset, field.marker.size()) == field.marker;
        if (!complete)
            continue;
        if (found)
            return std::nullopt; // two blocks: patching one would leave the binary inconsistent
        found = pos;
    }
    return found;
}

BrandResult patchBrandingValue(std::string& image, std::string_view name, std::string_view value)
{
    const auto field = findBrandingField(name);
    if (!field)
        return BrandResult::UnknownName;
    // A zero inside the value is refused with the same result, because readers would cut the text
    // there. The limit leaves one byte for the closing zero: 64 - 13 - 1 = 50 for the product
    // name.
    if (value.size() > field->longestValue() || value.find('\0') != std::string_view::npos)
        return BrandResult::TooLong;
    const auto block = findBrandingBlock(image);
    if (!block)
        return BrandResult::NoBlock;
    const std::size_t start = *block + field->offset + field->marker.size();
    const std::size_t room = field->size - field->marker.size();
    // Clearing the whole room first removes the tail of a longer old value; writing "Ab" over
    // "Libraxis" would otherwise read "Abbraxis". Both replacements put in as many bytes as they
    // take out, so nothing else in the image moves.
    image.replace(start, room, std::string(room, '\0'));
    image.replace(start, value.size(), value);
    return BrandResult::Ok;
}

} // namespace libraxis
