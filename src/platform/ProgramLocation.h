#pragma once
// Where the running program lives, without needing a Qt application object,
// and where its own read-only files (translations, user guide) are.

#include <optional>
#include <string>
#include <vector>

namespace libraxis::platform {

// Full path of the running executable; empty when the system cannot tell.
std::string programPath();

// Directory of the running executable, without a trailing separator.
std::string programDirectory();

// The directory of the program's own read-only files, without a trailing
// separator: `<prefix>/share/libraxis` when the program is installed in
// `<prefix>/bin` (wherever the prefix is), else the build tree's copy when it
// runs from its build tree; empty when neither exists.
std::string programDataDirectory();
std::string programDataDirectoryFor(const std::string& programDirectory);

// The installation base an installed program uses when LIBRAXIS_HOME is not
// set: the first line of `library-home` in the program's data directory
// (written when the program is installed); nothing when the program is not
// installed, which keeps the base the parent of the program's directory.
std::optional<std::string> installedLibraryHome();
std::optional<std::string> installedLibraryHomeFor(const std::string& dataDirectory);

// The languages the user reads, most wanted first, as gettext chooses them:
// LANGUAGE (a colon-separated list) unless the locale is C or POSIX, then
// LC_ALL, LC_MESSAGES, LANG. Each entry appears with its territory and then
// without it ("de_AT", "de"); encodings and modifiers are dropped. Empty for
// the C locale.
std::vector<std::string> preferredLanguages();

} // namespace libraxis::platform
