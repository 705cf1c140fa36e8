#pragma once
// Comma-joined integer lists as the game stores them ("ChallengeLevel", the skin inventories):
// decimal integers joined by ",", no spaces, nothing before the first or after the last entry.
//
// Parsing rule (ParseIntList):
// - The empty string is the empty list. Any other text is split at every ','; n commas give n + 1
//   tokens, so "1,2," has three tokens, the last one empty.
// - Each token, with surrounding ASCII whitespace trimmed, must be a complete decimal integer: an
//   optional '-' followed by one or more digits 0-9 (leading zeros allowed, no '+'), nothing else,
//   within the range of int. Such a token gives its value; any other token (empty, "x", "1.5",
//   "99999999999") gives std::nullopt at its position and counts in badTokens.
// - At most maxItems tokens are read. If the text holds more, truncated is true and the rest is
//   not looked at, so a huge stored string costs no more than maxItems tokens.
// The parser never fails. Callers fill the nullopt entries with their own default (FillMissing) and
// log what did not parse; positions are kept, so entry i is always the i-th stored entry.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The stored form: "57,-1,0,-1" for {57, -1, 0, -1}; "" for an empty list.
std::string JoinIntList(const std::vector<int>& values);
/// The same text written into out (cleared first), so a kept buffer can be reused.
void JoinIntListInto(const std::vector<int>& values, std::string& out);

struct IntListParse {
    std::vector<std::optional<int>> values;  // one entry per token read, in order
    int badTokens = 0;                       // tokens that were not a complete int
    bool truncated = false;                  // the text held more than maxItems tokens
};

IntListParse ParseIntList(std::string_view text, size_t maxItems);

/// The parsed values with every entry that did not parse replaced by fallback.
std::vector<int> FillMissing(const IntListParse& parse, int fallback);
