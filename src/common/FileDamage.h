#pragma once
// Where the reading of a file stopped before the file's end. A file read
// only in part holds less than the file on disk: writing it back would
// drop everything after the damaged line, so whatever holds such a file
// refuses to save it until the file is repaired and read again.

#include "common/TextId.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace libraxis {

struct FileDamage {
    std::string path;      // the damaged file; may be empty while not known
    std::size_t line = 0;  // the line (from 1) at which reading stopped; 0 when whole
    TextId what = TextId::None; // numbered text saying what is wrong with that line

    bool isDamaged() const { return line != 0; }
};

// The numbered texts of what can be wrong with a line.

// The numbered text `textId` with "%s1" the file, "%s2" the line and "%s3"
// what is wrong, and the program's name put in.
std::string damageMessage(TextId textId, const FileDamage& damage);

// The usual report: the file, the line, what is wrong, and that the file is
// not written back.
std::string damageMessage(const FileDamage& damage);

// The line (from 1) that holds byte `position` of `text`.
std::size_t lineNumberAt(std::string_view text, std::size_t position);

} // namespace libraxis
