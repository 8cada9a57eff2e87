#pragma once
// A program's command-line manual, kept once as data and shown two ways: as
// the plain text of --help and as the troff source of its man page, so the
// two never tell different stories.

#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

// A term and what it means: an option, a command, a variable, a status.
struct ManualItem {
    std::string term;
    std::string text;
};

// A section: paragraphs first, then a list of items.
struct ManualSection {
    std::string heading; // in capitals, as man pages name their sections
    std::vector<std::string> paragraphs;
    std::vector<ManualItem> items;
};

struct ManualPage {
    std::string name;                  // the program's file name
    std::string summary;               // one line, for the NAME section
    std::vector<std::string> synopsis; // argument forms, without the name
    std::vector<ManualSection> sections;
};

// The --help text: "Usage:" with the synopsis lines, then each section,
// its paragraphs wrapped at 80 columns and its items in two columns.
std::string helpText(const ManualPage& page);

// The man page (section 1) in troff's man macros.
std::string manPageSource(const ManualPage& page, std::string_view version);

// The environment variables both programs read.
std::vector<ManualItem> environmentManual();

} // namespace libraxis
