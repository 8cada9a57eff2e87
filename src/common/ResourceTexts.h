#pragma once
// The numbered texts of the program: messages, titles, prompts, column
// headings, registry value names and file names, kept by resource id.
//
// The texts are compiled in (resources/texts.txt), in English. The
// translation of the user's language (`translations/<language>.txt` in the
// program's data directory, e.g. `de.txt`) replaces them; a text it lacks
// stays English. A file of the same form named `libraxis-texts.txt` beside
// the program overrides single texts last, for site-specific wording.
//
// Form: one text per line, the decimal id, a tab, the text; `#` lines and empty
// lines are comments; `\n`, `\t` and `\\` in a text stand for a line break, a
// tab and a backslash. The compiled-in file has a name column between the id
// and the text ("id<TAB>Name<TAB>text"): the code names a text by it
// (TextId::Name, common/TextId.h, generated from that file at build time),
// while translations and the override file keep to ids, which never change.

#include "common/TextId.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace libraxis {

class ResourceTexts {
public:
    // Whether the lines of a file carry the name column (the compiled-in
    // texts) or not (translations, the override file).
    enum class Form { numbered, named };

    // Parses the texts of one file. A malformed line is skipped and counted, so
    // one bad line in a translation does not hide every text after it.
    static ResourceTexts parse(std::string_view content, Form form = Form::numbered);

    // Texts of `other` replace the texts of the same id.
    void overrideWith(const ResourceTexts& other);

    // The text, or the empty text for an id without one.
    std::string text(unsigned long id) const;
    std::string text(TextId id) const { return text(static_cast<unsigned long>(id)); }
    bool contains(unsigned long id) const { return texts_.count(id) != 0; }
    bool contains(TextId id) const { return contains(static_cast<unsigned long>(id)); }
    std::size_t size() const { return texts_.size(); }
    std::size_t malformedLines() const { return malformed_; }
    const std::map<unsigned long, std::string>& all() const { return texts_; }

    // The texts of the translation files of `languages` (most wanted first)
    // in `dataDirectory`/translations; empty when there are none.
    static ResourceTexts translation(const std::string& dataDirectory, const std::vector<std::string>& languages);

    // The program's texts: the compiled-in set with the translation of the
    // user's language and the override file applied.
    static const ResourceTexts& program();

private:
    std::map<unsigned long, std::string> texts_;
    std::size_t malformed_ = 0;
};

// The program's text `id` in the user's language; empty for TextId::None.
std::string text(TextId id);

// The text `n` places after `first`, for a run of texts numbered in a row
// (the questions of a comment, the colours of a document).
constexpr TextId textAfter(TextId first, std::size_t n)
{
    return static_cast<TextId>(static_cast<unsigned long>(first) + n);
}

} // namespace libraxis
