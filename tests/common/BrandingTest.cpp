#include <gtest/gtest.h>

#include "common/Branding.h"

#include <string>

namespace libraxis {
namespace {

// An image of a binary: some bytes, a branding block laid out as the program
// lays it out, some more bytes.
constexpr std::string_view header = "\x7f" "ELF...";

std::string imageWithBlock(std::string_view before = header, std::string_view after = "tail")
{
    std::string block(brandingBlockSize, '\0');
    for (const BrandingField& field : brandingFields)
        block.replace(field.offset, field.marker.size(), field.marker);
    block.replace(brandingFields[0].offset + brandingFields[0].marker.size(), 8, "Libraxis");
    return std::string(before) + block + std::string(after);
}

TEST(Branding, DefaultsAndFieldLayout)
{
    EXPECT_EQ(PRODUCTNAME(), "Libraxis");
    EXPECT_EQ(PROGRAMNAME(), "Libraxis");
    EXPECT_EQ(VENDORNAME(), "LXS");
    EXPECT_FALSE(OWNERNAME().empty());
    EXPECT_FALSE(COMPANYNAME().empty());
    EXPECT_NE(CONTACTNAME().find('@'), std::string_view::npos);

    const std::size_t longest[] = {50, 50, 51, 116, 114, 114};
    std::size_t offset = 0;
    for (std::size_t i = 0; i < brandingFields.size(); ++i) {
        EXPECT_EQ(brandingFields[i].offset, offset);
        EXPECT_EQ(brandingFields[i].longestValue(), longest[i]);
        offset += brandingFields[i].size;
    }
    EXPECT_EQ(offset, brandingBlockSize);
}

TEST(Branding, PatchReplacesOneValueAndZeroFillsItsField)
{
    std::string image = imageWithBlock();
    const std::string original = image;
    ASSERT_EQ(patchBrandingValue(image, "productname", "Acme Docs"), BrandResult::Ok);
    ASSERT_EQ(image.size(), original.size());
    const std::size_t at = header.size() + brandingFields[0].marker.size();
    EXPECT_EQ(image.substr(at, 10), std::string("Acme Docs\0", 10));
    // The old value's tail is gone, and nothing outside the field moved.
    EXPECT_EQ(image.substr(at + 9, 64 - 13 - 9), std::string(64 - 13 - 9, '\0'));
    EXPECT_EQ(image.substr(header.size() + 64), original.substr(header.size() + 64));
    EXPECT_EQ(image.substr(0, header.size()), original.substr(0, header.size()));
}

TEST(Branding, ValueThatDoesNotFitIsRefused)
{
    std::string image = imageWithBlock();
    const std::string original = image;
    EXPECT_EQ(patchBrandingValue(image, "VENDORNAME", std::string(51, 'v')), BrandResult::Ok);
    EXPECT_EQ(patchBrandingValue(image, "VENDORNAME", std::string(52, 'v')), BrandResult::TooLong);
    EXPECT_EQ(patchBrandingValue(image, "OWNERNAME", std::string(117, 'o')), BrandResult::TooLong);
    EXPECT_EQ(patchBrandingValue(image, "NOSUCHNAME", "x"), BrandResult::UnknownName);
    image = original;
    EXPECT_EQ(patchBrandingValue(image, "CONTACTNAME", std::string(114, 'c')), BrandResult::Ok);
    EXPECT_EQ(image[header.size() + 448 + 13 + 114], '\0');
}

TEST(Branding, BlockMustBeCompleteAndUnique)
{
    EXPECT_EQ(findBrandingBlock(imageWithBlock("abc")), 3u);
    // Loose markers, as string constants in code, are not a block.
    std::string loose = "%1PRODUCTKEY%%2PROGRAMKEY%%3VENDORKEY%" + std::string(600, 'x');
    EXPECT_FALSE(findBrandingBlock(loose));
    EXPECT_EQ(findBrandingBlock(loose + imageWithBlock("")), loose.size());
    // A block cut short at the end of the file is not a block.
    const std::string full = imageWithBlock("", "");
    EXPECT_FALSE(findBrandingBlock(full.substr(0, full.size() - 1)));
    // Two blocks make the target ambiguous.
    std::string twice = imageWithBlock() + imageWithBlock();
    EXPECT_FALSE(findBrandingBlock(twice));
    EXPECT_EQ(patchBrandingValue(twice, "PRODUCTNAME", "X"), BrandResult::NoBlock);
}

} // namespace
} // namespace libraxis
