#pragma once
// The choices of how the library is shown: the view of the contents, the
// security filter and the sort order. Stored as their numbers (the registry,
// the preferences), so a stored value outside the range still converts; the
// views ignore such a value instead of showing something else.

#include <cstdint>

namespace libraxis {

enum class ViewType : std::uint8_t {
    iconView = 0,
    detailsView = 1,
    nameView = 2,
};

// The security filter: 1 to 4 show exactly their one level, 5 all levels.
enum class AccessType : std::uint8_t {
    customerDocuments = 1,
    serviceDocuments = 2,
    distributorDocuments = 3,
    internalDocuments = 4,
    allDocuments = 5,
};

enum class CompareType : std::uint8_t {
    compareNone = 0,
    compareDescriptions = 1,
    compareFileNames = 2,
    compareTitles = 3,
    compareDirectories = 4,
    compareTypes = 5,
    compareCategories = 6,
    comparePubNumbers = 7,
};

// The enumerators read as the names they always had ("detailsView"), while
// the types no longer mix with each other or with plain numbers.
using enum ViewType;
using enum AccessType;
using enum CompareType;

constexpr bool isKnown(ViewType view) { return view >= iconView && view <= nameView; }
constexpr bool isKnown(AccessType filter) { return filter >= customerDocuments && filter <= allDocuments; }
constexpr bool isKnown(CompareType sort) { return sort >= compareNone && sort <= comparePubNumbers; }

// A stored number as the choice it names (outside the range too; see isKnown).
template <typename Choice>
constexpr Choice choiceFromNumber(long number)
{
    return static_cast<Choice>(static_cast<std::uint8_t>(number));
}
template <typename Choice>
constexpr int numberOf(Choice choice)
{
    return static_cast<int>(choice);
}

} // namespace libraxis
