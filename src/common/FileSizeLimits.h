#pragma once
// The largest file each of the program's formats is read from. A reader
// passes its limit to platform::readWholeFile, which refuses a larger file
// before reading it, so that a huge or endless file (a sparse file, a device
// swapped in for a data file) fails with the format's error instead of
// exhausting memory. Each limit is far above what the format holds in
// practice: the numbers say how many lines of the longest kind would fit.

#include <cstddef>

namespace libraxis::fileSizeLimit {

inline constexpr std::size_t kib = 1024;
inline constexpr std::size_t mib = 1024 * kib;

// Bookshelf data files: about a million entries of 200 bytes.
inline constexpr std::size_t bookshelfData = 256 * mib;
// Settings files: the header lines and one line per category, bookshelf and container.
inline constexpr std::size_t settings = 16 * mib;
// Change-information files: a few hundred thousand commands.
inline constexpr std::size_t changeFile = 64 * mib;
// Identity files: about two million change identifiers.
inline constexpr std::size_t identityFile = 64 * mib;
// Release description files: a few records per release.
inline constexpr std::size_t releaseDescription = 16 * mib;
// Update logs: one line per command of a change file.
inline constexpr std::size_t updateLog = 64 * mib;
// Data files of the search commands: millions of short rows.
inline constexpr std::size_t searchData = 256 * mib;
// Favorites, comments, notes and page marks of the viewers.
inline constexpr std::size_t favorites = 16 * mib;
inline constexpr std::size_t annotations = 16 * mib;
// Extract lists of archive entries: one member name a line.
inline constexpr std::size_t extractList = 16 * mib;
// The small files of an installation: the package list, `install.dat`, the
// CD label file and the lite-mode viewer configuration.
inline constexpr std::size_t packageList = 1 * mib;
inline constexpr std::size_t installationData = 64 * kib;
inline constexpr std::size_t cdLabel = 64 * kib;
inline constexpr std::size_t viewerConfiguration = 1 * mib;
// The numbered texts that override the built-in ones.
inline constexpr std::size_t numberedTexts = 16 * mib;
// A built program that `lxstool brand` copies.
inline constexpr std::size_t program = 1024 * mib;

} // namespace libraxis::fileSizeLimit
