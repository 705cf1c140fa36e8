/*
 * Reads the level content text line by line and fills the tables of a ContentTables, stopping at
 * the first error with a message that gives the file name and line. Each line is cut into words
 * and, depending on whether a pattern is open, is taken as a pattern row, as the start of a block,
 * as a line of a shared table or as an attribute of the open block. One Parser reads the sources
 * in turn, so numbering runs on from file to file, while a block or a pattern must end in the file
 * it began in. A block is checked for completeness when the next block, a table line or the end of
 * the file closes it.
 */
#include "content/ContentParser.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace {

enum class Block { None, Item, Level, Bonus, Challenge };

// Attribute bits per block kind.
enum ItemField {
    // One bit per attribute, so that a single int can record which ones a block has had. Kinds of
    // block share bits where they share a name, as with kColors and kPattern.
    kIcon = 1 << 0,
    kColors = 1 << 1,
    kEndPosition = 1 << 2,
    kEndScale = 1 << 3,
    kEndRotation = 1 << 4,
    kZoomPosition = 1 << 5,
    kZoomScale = 1 << 6,
    kPattern = 1 << 7,
    kItems = 1 << 8,
    kTable = 1 << 9,
};

struct Field {
    const char* name;
    int bit;
};

// These lists serve twice: a name not listed is refused in that kind of block, and a listed one
// that was not given makes the block fail when it closes. An entry added here is therefore
// required at once in every block of the kind, and needs a case in Attribute.
const Field kItemFields[] = {
    {"icon", kIcon},           {"colors", kColors},           {"endPosition", kEndPosition},
    {"endScale", kEndScale},   {"endRotation", kEndRotation}, {"zoomPosition", kZoomPosition},
    {"zoomScale", kZoomScale}, {"pattern", kPattern}};
const Field kLevelFields[] = {{"items", kItems}, {"table", kTable}};
const Field kBonusFields[] = {{"pattern", kPattern}};
const Field kChallengeFields[] = {{"colors", kColors}, {"pattern", kPattern}};

const char* BlockName(Block b) {
    switch (b) {
        case Block::Item:
            return "item";
        case Block::Level:
            return "level";
        case Block::Bonus:
            return "bonus";
        case Block::Challenge:
            return "challenge";
        case Block::None:
            break;
    }
    return "";
}

// The word in double quotes (built by appending: GCC 12 warns wrongly on "literal" + std::string).
std::string Quote(std::string_view word) {
    std::string out(1, '"');
    out.append(word);
    out += '"';
    return out;
}

// The whole word as a whole number (a leading '+' allowed, as strtol allows it), without copying it.
template <typename T>
bool ParseWhole(std::string_view word, T* value) {
    // from_chars takes a leading '-' but no '+', so the plus is cut off here. In "+-5" it stays,
    // which makes from_chars refuse the word instead of reading -5.
    if (word.size() > 1 && word[0] == '+' && word[1] != '-') word.remove_prefix(1);
    const char* end = word.data() + word.size();
    const std::from_chars_result r = std::from_chars(word.data(), end, *value);
    // The number must reach the end of the word: for "12x" parsing stops at the x and the word is
    // refused. A value too large for T comes back as an error code.
    return !word.empty() && r.ec == std::errc() && r.ptr == end;
}

bool ParseInt(std::string_view word, int* value) {
    // The range is checked on the long, before the cast to int. On failure *value keeps what it
    // held.
    long v = 0;
    if (!ParseWhole(word, &v) || v < -1000000 || v > 1000000) return false;
    *value = static_cast<int>(v);
    return true;
}

// A decimal number as a designer writes one: a sign, digits with at most one point, and an
// optional exponent. strtod alone would also take "nan", "inf" and hexadecimal floats.
bool IsDecimalNumber(std::string_view word) {
    size_t i = 0;
    // Moves i past a run of digits and returns how many there were, so the caller can tell an
    // empty run from a real one.
    auto digits = [&] {
        const size_t start = i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
        return i - start;
    };
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
    // Digits on both sides of the point are counted together: "5.", ".5" and "5" pass, while "."
    // and "-" have none and are refused.
    size_t mantissa = digits();
    if (i < word.size() && word[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        if (i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
        // An exponent letter needs digits after it, so "1e" and "1e+" are refused.
        if (digits() == 0) return false;
    }
    return i == word.size();
}

bool ParseFloat(std::string_view word, float* value) {
    if (!IsDecimalNumber(word)) return false;
    // strtod on a copy on the stack (the web's C++ library has no from_chars for floating point).
    char buffer[64];
    std::string longer;
    const char* text = buffer;
    // strtod needs a terminated string, and the word is a view into a longer text. Words of up to
    // 63 characters fit the buffer with their terminator; longer ones go to a heap string.
    if (word.size() < sizeof buffer) {
        std::memcpy(buffer, word.data(), word.size());
        buffer[word.size()] = '\0';
    } else {
        longer.assign(word);
        text = longer.c_str();
    }
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail the check below.
    errno = 0;
    const double v = std::strtod(text, &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(v) || v < -1e6 || v > 1e6) return false;
    *value = static_cast<float>(v);
    return true;
}

// The state that lasts from line to line: the open block, the open pattern and the attributes seen
// so far. After a failure that state is not rolled back, so parsing must not go on with the same
// object.
class Parser {
  public:
    explicit Parser(ContentTables* tables) : t(*tables) {}

    bool File(const ContentSource& source) {
        file = source.name;
        lineNumber = 0;
        std::string_view text(source.text);
        while (!text.empty()) {
            const size_t eol = text.find('\n');
            // With no newline left, eol is npos and substr takes the whole rest, so a last line
            // without a newline is read too.
            std::string_view line = text.substr(0, eol);
            text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
            ++lineNumber;
            if (!Line(line)) return false;
        }
        // Has to be checked apart from Close: the "pattern" line has already set its bit, so an
        // unclosed pattern would count as given.
        if (pattern) return Fail(patternLine, "pattern is not closed by \"end\"");
        return Close();
    }

    std::string error;

  private:
    // Returns false in every case, so that a caller can report and leave in one return statement.
    bool Fail(int line, const std::string& what) {
        error = std::string(file) + ":" + std::to_string(line) + ": " + what;
        return false;
    }
    bool Fail(const std::string& what) { return Fail(lineNumber, what); }

    // The line's words into `words`, whose room is kept from line to line.
    const std::vector<std::string_view>& Words(std::string_view line) {
        // A '#' starts a comment anywhere in a line, in pattern rows too.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        // The result is valid until the next call, which reuses the vector; the views in it point
        // into the source text.
        words.clear();
        size_t i = 0;
        // '\r' counts as a blank, so files with Windows line ends read the same. Blanks at the end
        // of a line give no empty word.
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            if (i > start) words.push_back(line.substr(start, i - start));
        }
        return words;
    }

    bool Line(std::string_view line) {
        const std::vector<std::string_view>& w = Words(line);
        if (w.empty()) return true;
        // This comes before the keywords because within a pattern each line is a row or "end"; a
        // line such as "item 3" there is an error and opens no block.
        if (pattern) return PatternRow(w);
        const std::string_view key = w[0];
        if (key == "item") return Open(Block::Item, w);
        if (key == "level") return Open(Block::Level, w);
        if (key == "bonus") return Open(Block::Bonus, w);
        if (key == "challenge") return Open(Block::Challenge, w);
        if (key == "color" || key == "tableColor" || key == "bonusColor" || key == "coinFlyLevels") {
            // A table line ends the open block, so an attribute after it belongs to no block and
            // is refused.
            if (!Close()) return false;
            return TableLine(w);
        }
        if (key == "end") return Fail("\"end\" without a pattern");
        return Attribute(w);
    }

    // ---- blocks --------------------------------------------------------------------------
    bool Open(Block kind, const std::vector<std::string_view>& w) {
        // The previous block is checked first, while its kind, number and seen bits are still in
        // place; they are overwritten below.
        if (!Close()) return false;
        int index = 0;
        if (w.size() != 2 || !ParseInt(w[1], &index))
            return Fail(std::string("expected \"") + BlockName(kind) + " N\"");
        // The number must equal the count of entries already in the table. With items 0 to 4 read,
        // only "item 5" is accepted, so gaps, repeats and files in the wrong order are all caught.
        const size_t expected = Count(kind);
        if (index < 0 || static_cast<size_t>(index) != expected)
            return Fail(std::string(BlockName(kind)) + " " + std::to_string(index) +
                        " out of order, expected " + BlockName(kind) + " " + std::to_string(expected));
        block = kind;
        blockIndex = index;
        blockLine = lineNumber;
        seen = 0;
        // A block adds one entry to each list of its kind, so the lists stay equally long and one
        // index fits them all. The zeros hold the place until the attributes are read.
        switch (kind) {
            case Block::Item:
                t.patternList.emplace_back();
                t.patternColors.emplace_back();
                t.itemNameList.push_back(0);
                t.endItemPosition.emplace_back(0.0f);
                t.endItemScale.push_back(0.0f);
                t.endItemRotation.emplace_back(0.0f);
                t.gameZoomPatternPosition.emplace_back(0.0f);
                t.gameZoomPatternScale.push_back(0.0f);
                break;
            case Block::Level:
                t.clientWishList.emplace_back();
                t.tableColorLevelIndex.push_back(0);
                break;
            case Block::Bonus:
                t.bonusLevelsPatternList.emplace_back();
                break;
            case Block::Challenge:
                t.challengeLevelsPatternList.emplace_back();
                t.challengePatternColors.emplace_back();
                break;
            case Block::None:
                break;
        }
        return true;
    }

    // One list stands for its kind: for items patternList, for levels clientWishList. This holds
    // because Open grows the lists of a kind together.
    size_t Count(Block kind) const {
        switch (kind) {
            case Block::Item:
                return t.patternList.size();
            case Block::Level:
                return t.clientWishList.size();
            case Block::Bonus:
                return t.bonusLevelsPatternList.size();
            case Block::Challenge:
                return t.challengeLevelsPatternList.size();
            case Block::None:
                break;
        }
        return 0;
    }

    // Returns the bit of the named attribute, or 0 if the list has no such name; no attribute has
    // the value 0.
    template <size_t N>
    static int FieldBit(const Field (&fields)[N], std::string_view name) {
        for (const Field& f : fields)
            if (name == f.name) return f.bit;
        return 0;
    }

    // Reports the first absent attribute in list order, at the line where the block began, since
    // the line being read is already past it.
    template <size_t N>
    bool CheckComplete(const Field (&fields)[N]) {
        for (const Field& f : fields)
            if (!(seen & f.bit))
                return Fail(blockLine, std::string(BlockName(block)) + " " + std::to_string(blockIndex) +
                                           " has no \"" + f.name + "\"");
        return true;
    }

    // The block becomes None even when the check fails. With no block open this succeeds, so
    // callers need not ask first.
    bool Close() {
        bool ok = true;
        switch (block) {
            case Block::Item:
                ok = CheckComplete(kItemFields);
                break;
            case Block::Level:
                ok = CheckComplete(kLevelFields);
                break;
            case Block::Bonus:
                ok = CheckComplete(kBonusFields);
                break;
            case Block::Challenge:
                ok = CheckComplete(kChallengeFields);
                break;
            case Block::None:
                break;
        }
        block = Block::None;
        return ok;
    }

    int BitFor(std::string_view key) const {
        switch (block) {
            case Block::Item:
                return FieldBit(kItemFields, key);
            case Block::Level:
                return FieldBit(kLevelFields, key);
            case Block::Bonus:
                return FieldBit(kBonusFields, key);
            case Block::Challenge:
                return FieldBit(kChallengeFields, key);
            case Block::None:
                break;
        }
        return 0;
    }

    bool Attribute(const std::vector<std::string_view>& w) {
        const std::string key(w[0]);
        if (block == Block::None) return Fail("unknown keyword " + Quote(key));
        const int bit = BitFor(w[0]);
        if (!bit) return Fail(Quote(key) + " is not an attribute of a " + BlockName(block));
        if (seen & bit) return Fail(Quote(key) + " given twice");
        seen |= bit;
        // The open block is the newest entry of its lists, so this index is in range for them.
        const size_t i = static_cast<size_t>(blockIndex);
        switch (bit) {
            case kIcon:
                // The order matters: Assign reads scratch[0], which is there only once Ints has
                // accepted exactly one number.
                return Ints(w, 1, 1, &scratch) && Assign(&t.itemNameList[i]);
            case kColors: {
                std::vector<int>& dst =
                    block == Block::Item ? t.patternColors[i] : t.challengePatternColors[i];
                return Ints(w, 1, 16, &dst);
            }
            case kEndPosition:
                return Vector(w, &t.endItemPosition[i]);
            case kEndScale:
                return Float(w, &t.endItemScale[i]);
            case kEndRotation:
                return Vector(w, &t.endItemRotation[i]);
            case kZoomPosition:
                return Vector(w, &t.gameZoomPatternPosition[i]);
            case kZoomScale:
                return Float(w, &t.gameZoomPatternScale[i]);
            case kItems:
                return Ints(w, 1, 1000, &t.clientWishList[i]);
            case kTable:
                return Ints(w, 1, 1, &scratch) && Assign(&t.tableColorLevelIndex[i]);
            case kPattern:
                if (w.size() != 1)
                    return Fail("\"pattern\" takes no values; its rows follow on the next lines");
                // Points into an element of the outer list. It stays valid because no block can
                // open, and so no list can grow, until "end" resets it. Levels never get here, as
                // their list has no "pattern".
                pattern = block == Block::Item    ? &t.patternList[i]
                          : block == Block::Bonus ? &t.bonusLevelsPatternList[i]
                                                  : &t.challengeLevelsPatternList[i];
                patternLine = lineNumber;
                return true;
            default:
                break;
        }
        return Fail("unhandled attribute \"" + key + "\"");
    }

    bool Assign(int* dst) {
        *dst = scratch[0];
        return true;
    }

    // Reads the words after the name; both limits are inclusive. `w` must hold at least the name,
    // or the count would wrap around. The old contents of `out` are replaced.
    bool Ints(const std::vector<std::string_view>& w, size_t least, size_t most, std::vector<int>* out) {
        const size_t n = w.size() - 1;
        if (n < least || n > most) {
            const std::string count =
                least == most ? std::to_string(least) : std::to_string(least) + " to " + std::to_string(most);
            return Fail(Quote(w[0]) + " takes " + count + " whole numbers, got " + std::to_string(n));
        }
        out->clear();
        for (size_t k = 1; k < w.size(); ++k) {
            int v = 0;
            if (!ParseInt(w[k], &v)) return Fail(Quote(w[k]) + " is not a whole number");
            out->push_back(v);
        }
        return true;
    }

    bool Float(const std::vector<std::string_view>& w, float* out) {
        if (w.size() != 2) return Fail(Quote(w[0]) + " takes one number");
        if (!ParseFloat(w[1], out)) return Fail(Quote(w[1]) + " is not a number");
        return true;
    }

    bool Vector(const std::vector<std::string_view>& w, Vector3* out) {
        if (w.size() != 4) return Fail(Quote(w[0]) + " takes three numbers x y z");
        for (int k = 0; k < 3; ++k)
            if (!ParseFloat(w[k + 1], &(*out)[k])) return Fail(Quote(w[k + 1]) + " is not a number");
        return true;
    }

    bool PatternRow(const std::vector<std::string_view>& w) {
        if (w.size() == 1 && w[0] == "end") {
            // The rows end here, and one at least is required, so a finished pattern always has a
            // first row.
            if (pattern->empty()) return Fail("pattern has no rows");
            // Null hands the next lines back to the keywords; the block itself stays open for more
            // attributes.
            pattern = nullptr;
            return true;
        }
        if (w.size() != 1) return Fail("a pattern row is one word of '.' and digits (spaces inside a row?)");
        std::vector<int> row;
        row.reserve(w[0].size());
        // One character is one cell, so values run from 0 to 9, and '.' and '0' both give 0: ".12"
        // becomes 0, 1, 2.
        for (const char c : w[0]) {
            if (c == '.')
                row.push_back(0);
            else if (c >= '0' && c <= '9')
                row.push_back(c - '0');
            else
                return Fail(std::string("unexpected '") + c + "' in a pattern row");
        }
        // The first row sets the width for the rest, which keeps the grid rectangular. The empty
        // check must come first, as front() needs a row.
        if (!pattern->empty() && row.size() != pattern->front().size())
            return Fail("pattern row has " + std::to_string(row.size()) + " cells, the first row has " +
                        std::to_string(pattern->front().size()));
        pattern->push_back(std::move(row));
        return true;
    }

    // ---- shared tables --------------------------------------------------------------------
    bool Rgb(const std::vector<std::string_view>& w, size_t first, Color* out) {
        // The caller has to have checked the word count: three words from `first` on are read
        // without a test here.
        int rgb[3];
        for (int k = 0; k < 3; ++k) {
            if (!ParseInt(w[first + k], &rgb[k]) || rgb[k] < 0 || rgb[k] > 255)
                return Fail(Quote(w[first + k]) + " is not a colour component from 0 to 255");
        }
        *out = Color32(rgb[0], rgb[1], rgb[2]);
        return true;
    }

    bool TableLine(const std::vector<std::string_view>& w) {
        const std::string_view key = w[0];
        if (key == "color" || key == "tableColor") {
            std::vector<Color>& list = key == "color" ? t.colorList : t.tableColorList;
            int index = 0;
            if (w.size() != 5 || !ParseInt(w[1], &index))
                return Fail("expected \"" + std::string(key) + " N r g b\"");
            // As with blocks, the number must be the next free one: after "color 0" and "color 1"
            // comes "color 2".
            if (index < 0 || static_cast<size_t>(index) != list.size())
                return Fail(std::string(key) + " " + std::to_string(index) + " out of order, expected " +
                            std::string(key) + " " + std::to_string(list.size()));
            list.emplace_back();
            return Rgb(w, 2, &list.back());
        }
        if (key == "bonusColor") {
            if (haveBonusColor) return Fail("\"bonusColor\" given twice");
            if (w.size() != 4) return Fail("expected \"bonusColor r g b\"");
            haveBonusColor = true;
            return Rgb(w, 1, &t.bonusLevelColor);
        }
        // Line passes on four keywords only, so what is left at this point is "coinFlyLevels".
        if (haveCoinFly) return Fail("\"coinFlyLevels\" given twice");
        haveCoinFly = true;
        return Ints(w, 1, 1000, &t.coinFlyLevelList);
    }

    ContentTables& t;
    std::string_view file;
    int lineNumber = 0;
    Block block = Block::None;
    int blockIndex = 0;
    int blockLine = 0;
    int seen = 0;
    // Set from a "pattern" line to its "end" and null otherwise; it alone decides whether a line
    // is read as a row.
    IntGrid* pattern = nullptr;
    int patternLine = 0;
    // Holds a single number on its way from Ints, which fills a vector, to an int field.
    std::vector<int> scratch;
    std::vector<std::string_view> words;
    // These two flags are not reset between files, so each of the two lines may appear once in the
    // whole content.
    bool haveBonusColor = false;
    bool haveCoinFly = false;
};

}  // namespace

// The order of the sources counts, as numbering runs on through them. On failure `out` keeps
// whatever was read before the error, and the message is copied only if `error` is not null; on
// success `error` is left as it was.
bool ParseContent(const std::vector<ContentSource>& sources, ContentTables* out, std::string* error) {
    Parser parser(out);
    for (const ContentSource& source : sources) {
        if (!parser.File(source)) {
            if (error) *error = parser.error;
            return false;
        }
    }
    return true;
}
