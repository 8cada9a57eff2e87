#pragma once
// Wildcard matching as the program has always done it: "*" matches any run of
// characters, "?" exactly one; letters compare without regard to ASCII case
// unless asked otherwise. Backtracking goes to the last "*" only, so a match
// is linear in practice and never exponential.

#include "text/CaseInsensitive.h"

#include <string_view>

namespace libraxis {

inline bool wildcardMatch(std::string_view text, std::string_view pattern, bool caseSensitive = false)
{
    auto same = [caseSensitive](char a, char b) {
        return caseSensitive ? a == b : toLowerAscii(a) == toLowerAscii(b);
    };
    std::size_t t = 0, p = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], text[t]))) {
            ++t;
            ++p;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace libraxis
