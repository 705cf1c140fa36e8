/*
 * Converts between integer vectors and their comma-joined text. Parsing cuts the text into views
 * without copying it, trims and checks each piece, and records failures in place instead of
 * stopping, so FillMissing can later put a default at the same index.
 */
#include "core/IntList.h"

#include <charconv>
#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<int> ParseToken(std::string_view token) {
    token = Trim(token);
    if (token.empty() || token.front() == '+') return std::nullopt;
    int value = 0;
    const char* first = token.data();
    const char* last = token.data() + token.size();
    auto [end, ec] = std::from_chars(first, last, value);
    // Both checks matter: "99999999999" sets ec, while "1.5" parses as 1 but stops at the point,
    // short of last.
    if (ec != std::errc() || end != last) return std::nullopt;
    return value;
}

}  // namespace

std::string JoinIntList(const std::vector<int>& values) {
    std::string out;
    JoinIntListInto(values, out);
    return out;
}

void JoinIntListInto(const std::vector<int>& values, std::string& out) {
    out.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ',';
        out += std::to_string(values[i]);  // short enough to need no heap
    }
}

IntListParse ParseIntList(std::string_view text, size_t maxItems) {
    IntListParse result;
    if (text.empty()) return result;
    size_t start = 0;
    while (true) {
        // Tested before a token is read, so with maxItems 2 "1,2" ends normally and "1,2,3" keeps
        // two values and is marked truncated.
        if (result.values.size() == maxItems) {
            result.truncated = true;
            break;
        }
        const void* comma = std::memchr(text.data() + start, ',', text.size() - start);
        size_t end = comma ? static_cast<size_t>(static_cast<const char*>(comma) - text.data()) : text.size();
        std::optional<int> value = ParseToken(text.substr(start, end - start));
        if (!value) ++result.badTokens;
        result.values.push_back(value);
        if (!comma) break;
        // After a trailing comma start equals the text size; the next round then finds no comma,
        // records one empty bad token and ends.
        start = end + 1;
    }
    return result;
}

std::vector<int> FillMissing(const IntListParse& parse, int fallback) {
    std::vector<int> out;
    out.reserve(parse.values.size());
    for (const std::optional<int>& v : parse.values) out.push_back(v.value_or(fallback));
    return out;
}
