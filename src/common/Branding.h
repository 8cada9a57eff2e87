#pragma once
// The six branding values. Each lives in a fixed-size, zero-filled field that
// begins with a marker; the six fields lie back to back in one block of the
// built binary, so a delivery can patch them without rebuilding
// (`lxstool brand`). The value runs from after the marker to the first zero.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace libraxis {

enum class BrandingValue : std::size_t {
    Product,
    Program,
    Vendor,
    Owner,
    Company,
    Contact,
};

struct BrandingField {
    BrandingValue value;
    std::string_view name;   // PRODUCTNAME, PROGRAMNAME, ...
    std::string_view marker; // "%1PRODUCTKEY%", ...
    std::size_t size;        // bytes, marker included
    std::size_t offset;      // from the start of the block

    std::size_t longestValue() const { return size - marker.size() - 1; }
};

inline constexpr std::array<BrandingField, 6> brandingFields{{
    {BrandingValue::Product, "PRODUCTNAME", "%1PRODUCTKEY%", 64, 0},
    {BrandingValue::Program, "PROGRAMNAME", "%2PROGRAMKEY%", 64, 64},
    {BrandingValue::Vendor, "VENDORNAME", "%3VENDORKEY%", 64, 128},
    {BrandingValue::Owner, "OWNERNAME", "%4OWNERKEY%", 128, 192},
    {BrandingValue::Company, "COMPANYNAME", "%5COMPANYKEY%", 128, 320},
    {BrandingValue::Contact, "CONTACTNAME", "%6CONTACTKEY%", 128, 448},
}};

inline constexpr std::size_t brandingBlockSize = 576;

// The current value, read from this binary's branding block.
std::string_view brandingValue(BrandingValue value);

std::string_view PRODUCTNAME();
std::string_view PROGRAMNAME();
std::string_view VENDORNAME();
std::string_view OWNERNAME();
std::string_view COMPANYNAME();
std::string_view CONTACTNAME();

// The field of that name (PRODUCTNAME, ..., case-insensitive), if any.
std::optional<BrandingField> findBrandingField(std::string_view name);

// Where the branding block lies in an image of a built binary: the offset of
// the one place where all six markers stand at their offsets. Nothing when the
// block is missing or appears more than once.
std::optional<std::size_t> findBrandingBlock(std::string_view image);

enum class BrandResult { Ok, NoBlock, UnknownName, TooLong };

// Replaces one value in an image of a built binary, zero-filling the rest of
// its field. The image is unchanged unless the result is Ok.
BrandResult patchBrandingValue(std::string& image, std::string_view name, std::string_view value);

} // namespace libraxis
