#pragma once
// The password scramblers of the older stored forms and their random
// generator.
//
// Mode passwords are stored as slow salted hashes today (PasswordHash.h).
// The scramblers stay because two stored forms still use them: the
// installation data file of a release medium carries its install password
// as `Encrypt` gives it, and registry values written by earlier versions of
// the program hold `Encrypt` or `EncryptOld` forms, which still log in once
// (and are then stored as hashes).
//
// Both scramblers are deterministic and have no key: anyone who has the
// program can turn a scrambled form back into the password. That is why
// they are kept only for reading the older forms.
//
// Output form, fixed: an empty text gives the empty text; any other text
// gives exactly 100 characters of codes 32 to 126. The buffer is filled with
// filler characters from a generator seeded with a fixed seed; then, with
// len = the text's length and step = 100 / (len + 1), character j of the
// text (as an unsigned byte) goes, mapped, to position step * (j + 1). Texts
// of 50 to 99 characters therefore fill positions 1 to len; from 100
// characters on, step is 0 and only the last character remains, at
// position 0.
//
// Every constant in Scrambler.cpp is part of the stored forms: changing one
// makes every stored scrambled password and every installation data file
// unreadable.

#include <string>
#include <string_view>

namespace libraxis {

// The current scrambler: the form of installation data files and of
// passwords stored by earlier versions.
std::string Encrypt(std::string_view text);
// The earlier scrambler: the same procedure with another generator and seed.
std::string EncryptOld(std::string_view text);

// The scrambler's random generator: a process-wide 32-bit linear
// congruential generator; each call advances it and returns bits 16 to 30 of
// the new state (0 to 32767). Safe to call from several threads (a mutex
// guards the state), though interleaved callers share one sequence.
// `Encrypt` runs the same generator on a state of its own, so that its
// result never depends on another caller of randLXS, and randLXS callers
// are not reseeded by a scramble.
int randLXS();
// Sets the process-wide state to `seed`.
void srandLXS(unsigned int seed);

} // namespace libraxis
