/*
 * Turns one ManualPage into either plain help text or man page source, and supplies the shared
 * list of environment variables. Both renderers walk the synopsis and then the sections in the
 * order given, paragraphs before items. They differ in who lays out the lines: the help text is
 * wrapped and padded here, while the man page only gets macros and escaped text and leaves the
 * filling to troff. Page data therefore holds plain text, without escapes or line breaks of its
 * own.
 */
#include "common/CommandLineManual.h"

#include <sstream>

namespace libraxis {
namespace {

constexpr std::size_t lineWidth = 80;
constexpr std::size_t termColumn = 26; // where an item's text begins in --help

// `text` broken into lines of at most `width` columns at blanks, each line
// after the first preceded by `indent` blanks.
std::string wrapped(std::string_view text, std::size_t firstColumn, std::size_t indent)
{
    std::string out;
    std::size_t column = firstColumn;
    // Reading word by word turns each run of blanks or line breaks in the text into a single blank
    // or a wrap.
    std::istringstream words{std::string(text)};
    std::string word;
    bool lineStarted = false;
    while (words >> word) {
        // The 1 is the blank before the word: at column 74 a word of 5 ends at 80 and fits, one of
        // 6 wraps. The first word on a line is never wrapped, so a word longer than the line
        // overruns it rather than leaving an empty line. Widths are counted in bytes.
        if (lineStarted && column + 1 + word.size() > lineWidth) {
            out += '\n' + std::string(indent, ' ');
            column = indent;
            lineStarted = false;
        }
        if (lineStarted) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStarted = true;
    }
    return out;
}

// Escapes what troff would take as a request or an escape: backslashes, a
// leading dot or apostrophe, and hyphens (which man renders as typographic
// dashes unless escaped, breaking copied options).
std::string troff(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    // Added after the loop, so that its own backslash is not escaped. Only the first character is
    // checked, so a text must be a single line.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

// "EXIT STATUS" -> "Exit status".
std::string sentenceCase(std::string_view heading)
{
    std::string out(heading);
    for (std::size_t i = 1; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = char(out[i] - 'A' + 'a');
    return out;
}

} // namespace

std::string helpText(const ManualPage& page)
{
    std::string out;
    // The seven blanks are as wide as "Usage: ", which lines up the further forms under the first.
    for (std::size_t i = 0; i < page.synopsis.size(); ++i)
        out += (i == 0 ? "Usage: " : "       ") + page.name + " " + page.synopsis[i] + "\n";
    for (const ManualSection& section : page.sections) {
        out += "\n";
        // The description follows the usage lines without a heading here, though the man page does
        // name it.
        if (!section.heading.empty() && section.heading != "DESCRIPTION")
            out += sentenceCase(section.heading) + ":\n";
        for (std::size_t i = 0; i < section.paragraphs.size(); ++i)
            out += (i == 0 ? "" : "\n") + wrapped(section.paragraphs[i], 0, 0) + "\n";
        for (const ManualItem& item : section.items) {
            std::string line = "  " + item.term;
            // Two blanks before the term and at least two after it leave room for 22 characters. A
            // longer term gets its own line, and the emptied line is then padded to 26 blanks so
            // that the text still starts in its column.
            if (line.size() + 2 > termColumn) {
                out += line + "\n";
                line.clear();
            }
            line.resize(termColumn, ' ');
            out += line + wrapped(item.text, termColumn, termColumn) + "\n";
        }
    }
    return out;
}

std::string manPageSource(const ManualPage& page, std::string_view version)
{
    std::string upper = page.name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    // The empty argument is the date of the page.
    std::string out = ".TH " + upper + " 1 \"\" \"" + page.name + " " + std::string(version) + "\" \"User Commands\"\n";
    out += ".SH NAME\n" + troff(page.name) + " \\- " + troff(page.summary) + "\n";
    out += ".SH SYNOPSIS\n";
    // The .B macro sets only the name on its own line in bold; the arguments follow on the next
    // line in the normal font. Without .br troff would run the forms together into one paragraph.
    for (std::size_t i = 0; i < page.synopsis.size(); ++i)
        out += (i == 0 ? "" : ".br\n") + std::string(".B ") + troff(page.name) + "\n" + troff(page.synopsis[i]) + "\n";
    for (const ManualSection& section : page.sections) {
        out += ".SH " + troff(section.heading) + "\n";
        for (std::size_t i = 0; i < section.paragraphs.size(); ++i)
            out += (i == 0 ? "" : ".PP\n") + troff(section.paragraphs[i]) + "\n";
        // .TP takes the next line as the tag and what follows as its indented text, so term and
        // text must stay on separate lines.
        for (const ManualItem& item : section.items)
            out += ".TP\n.B " + troff(item.term) + "\n" + troff(item.text) + "\n";
    }
    return out;
}

std::vector<ManualItem> environmentManual()
{
    // Hyphens stay plain here, since only manPageSource escapes them.
    return {
        {"LIBRAXIS_HOME",
         "The installation's directory (the library: its settings file in bin/, its bookshelves and data). "
         "Default: the library home chosen when the program was installed (/var/lib/libraxis for the Debian "
         "package), or the parent of the program's directory when it runs from where it was built."},
        {"LIBRAXIS_REGISTRY", "The per-user registry file (default: $XDG_CONFIG_HOME/libraxis/registry)."},
        {"LIBRAXIS_CDROM", "A directory that stands for the CD-ROM drive (a release medium)."},
        {"LIBRAXIS_CDROM_LABEL", "That directory's volume label."},
        {"LANGUAGE, LC_ALL, LC_MESSAGES, LANG",
         "The language of the program's texts, when a translation of it is installed (English otherwise)."},
    };
}

} // namespace libraxis
