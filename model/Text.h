#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vellicor {

// Turns bytes from the system (process names, paths, arguments, tool output) into valid
// UTF-8: each ill-formed sequence becomes U+FFFD. Valid text comes back unchanged.
std::string sanitizeUtf8(std::string_view bytes);

// True when the text is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// Unicode text equality: canonically equivalent texts are equal, whether composed or not.
bool textEquals(std::string_view a, std::string_view b);

// Alphabetical order ignoring case, by the user's locale (from the environment).
// Returns a negative number, zero or a positive number, like strcmp.
int localizedCaseInsensitiveCompare(std::string_view a, std::string_view b);

// The number of user-perceived characters (extended grapheme clusters) of the text.
std::size_t graphemeCount(std::string_view text);

// The first `count` user-perceived characters of the text (all of it when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);

// The text in lower case by Unicode's rules for no particular language.
std::string lowercased(std::string_view text);

// True when `needle` occurs in `text` with letters compared without regard to case (full
// Unicode case folding). An empty needle is never found.
bool caseInsensitiveContains(std::string_view text, std::string_view needle);

// The same test for one needle over many texts: the needle is folded once, when the search is
// made, not again for every text (a long needle costs its folding once per search).
class CaseInsensitiveSearch {
public:
    explicit CaseInsensitiveSearch(std::string_view needle);
    bool foundIn(std::string_view text) const;

private:
    std::u16string folded_;   // the needle, case-folded, in UTF-16 as ICU searches it
    std::string asciiNeedle_; // without ICU: the needle with ASCII letters in lower case
};

// Names, paths and command lines of other processes, and other tools' output, may hold
// control characters: written as they are, they would drive the user's terminal or start a
// line of their own in text that is read line by line. Each C0 and C1 control (and DEL)
// becomes U+FFFD; everything else stays as it is.
std::string replacingControlCharacters(std::string_view text);

} // namespace vellicor
