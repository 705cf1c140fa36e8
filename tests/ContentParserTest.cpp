// The content text format: what it reads, and that every malformed block is reported with its
// file and line rather than read as half a table.
#include <gtest/gtest.h>

#include "content/ContentParser.h"

namespace {

const char* kGoodItem =
    "# a comment line\n"
    "item 0  # kind\n"
    "  icon 3\n"
    "  colors 9 10\n"
    "  endPosition 0.5 0 -0.25\n"
    "  endScale 0.7\n"
    "  endRotation 0 0 0\n"
    "  zoomPosition -1 0.108 2\n"
    "  zoomScale 1.5\n"
    "  pattern\n"
    "    .12\n"
    "    21.\n"
    "  end\n";

// Wraps the text as a single file called test.txt, which is why the expected errors start with
// "test.txt:". The pointer from c_str() stays valid for the whole call because the caller owns the
// string.
bool Parse(const std::string& text, ContentTables* t, std::string* error) {
    return ParseContent({{"test.txt", text.c_str()}}, t, error);
}

}  // namespace

TEST(ContentParser, ReadsEveryKindOfBlock) {
    // The references need not resolve for this text to parse: the level asks for table 2 although
    // only tableColor 0 is given, and the item uses colours 9 and 10 although only 0 and 1 are
    // defined.
    const std::string text = std::string(kGoodItem) +
                             "level 0\n  items 0\n  table 2\n"
                             "bonus 0\n  pattern\n  1.\n  11\n  end\n"
                             "challenge 0\n  colors 13 14\n  pattern\n  12\n  end\n"
                             "color 0 255 255 255\ncolor 1 10 20 30\n"
                             "bonusColor 255 190 0\n"
                             "tableColor 0 1 2 3\n"
                             "coinFlyLevels 3 5 7\n";
    ContentTables t;
    std::string error;
    ASSERT_TRUE(Parse(text, &t, &error)) << error;
    // An ASSERT, so that an empty table ends the test here instead of being indexed below.
    ASSERT_EQ(t.patternList.size(), 1u);
    // A dot becomes 0 and a digit its own value: ".12" reads as {0, 1, 2} and "21." as {2, 1, 0}.
    EXPECT_EQ(t.patternList[0], (IntGrid{{0, 1, 2}, {2, 1, 0}}));
    EXPECT_EQ(t.patternColors[0], (std::vector<int>{9, 10}));
    EXPECT_EQ(t.itemNameList[0], 3);
    EXPECT_FLOAT_EQ(t.endItemPosition[0].z, -0.25f);
    EXPECT_FLOAT_EQ(t.endItemScale[0], 0.7f);
    EXPECT_FLOAT_EQ(t.gameZoomPatternPosition[0].y, 0.108f);
    EXPECT_FLOAT_EQ(t.gameZoomPatternScale[0], 1.5f);
    EXPECT_EQ(t.clientWishList, (std::vector<std::vector<int>>{{0}}));
    EXPECT_EQ(t.tableColorLevelIndex, (std::vector<int>{2}));
    EXPECT_EQ(t.bonusLevelsPatternList[0], (IntGrid{{1, 0}, {1, 1}}));
    EXPECT_EQ(t.challengePatternColors[0], (std::vector<int>{13, 14}));
    ASSERT_EQ(t.colorList.size(), 2u);
    // Components are written from 0 to 255 and stored divided by 255, so the 20 in "color 1 10 20
    // 30" is held as about 0.078.
    EXPECT_FLOAT_EQ(t.colorList[1].g, 20 / 255.0f);
    EXPECT_FLOAT_EQ(t.bonusLevelColor.g, 190 / 255.0f);
    EXPECT_FLOAT_EQ(t.tableColorList[0].b, 3 / 255.0f);
    EXPECT_EQ(t.coinFlyLevelList, (std::vector<int>{3, 5, 7}));
}

TEST(ContentParser, ReportsFileAndLineOfEveryFault) {
    struct Case {
        const char* what;
        std::string text;
        const char* expected;  // start of the error message
    };
    const std::string item(kGoodItem);
    // Works on a copy, so the cases don't affect each other, and changes the first match only. If
    // the piece is not in the item, find gives npos and replace throws std::out_of_range, so a
    // stale search text can't pass unnoticed.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = item;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const Case cases[] = {
        {"ragged row", replace("    21.\n", "    21\n"), "test.txt:12: pattern row has 2 cells"},
        {"bad cell", replace("    21.\n", "    2x.\n"), "test.txt:12: unexpected 'x'"},
        {"spaced row", replace("    21.\n", "    2 1 .\n"), "test.txt:12: a pattern row is one word"},
        {"open pattern", replace("  end\n", ""), "test.txt:10: pattern is not closed"},
        {"empty pattern", replace("    .12\n    21.\n", ""), "test.txt:11: pattern has no rows"},
        {"missing field", replace("  zoomScale 1.5\n", ""), "test.txt:2: item 0 has no \"zoomScale\""},
        {"twice", replace("  icon 3\n", "  icon 3\n  icon 4\n"), "test.txt:4: \"icon\" given twice"},
        {"bad number", replace("endScale 0.7", "endScale 0,7"), "test.txt:6: \"0,7\" is not a number"},
        {"short vector", replace("endPosition 0.5 0 -0.25", "endPosition 0.5 0"),
         "test.txt:5: \"endPosition\" takes three"},
        {"too many colours", replace("colors 9 10", "colors"), "test.txt:4: \"colors\" takes 1 to 16"},
        {"out of order", replace("item 0", "item 1"), "test.txt:2: item 1 out of order, expected item 0"},
        {"unknown", "bogus 1\n", "test.txt:1: unknown keyword \"bogus\""},
        {"wrong block", "level 0\n  icon 2\n", "test.txt:2: \"icon\" is not an attribute of a level"},
        {"stray end", "end\n", "test.txt:1: \"end\" without a pattern"},
        {"component", "color 0 256 0 0\n", "test.txt:1: \"256\" is not a colour component"},
        {"palette order", "color 1 0 0 0\n", "test.txt:1: color 1 out of order"},
        {"bonus colour twice", "bonusColor 1 2 3\nbonusColor 1 2 3\n",
         "test.txt:2: \"bonusColor\" given twice"},
    };
    for (const Case& c : cases) {
        ContentTables t;
        std::string error;
        EXPECT_FALSE(Parse(c.text, &t, &error)) << c.what;
        // rfind with position 0 can match only at the very start, so this is a prefix test; the
        // rest of the message may be reworded freely.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.what << ": got \"" << error << "\"";
    }
}

TEST(ContentParser, BlocksDoNotRunAcrossFiles) {
    // An item cut off at the end of a file is incomplete even if the next file holds the rest.
    ContentTables t;
    std::string error;
    // If the open item carried over, b.txt would supply its colours and the error would name a
    // later field. Blaming "colors" at a.txt:1 shows that the item was closed off when its own
    // file ended.
    EXPECT_FALSE(ParseContent({{"a.txt", "item 0\n  icon 1\n"}, {"b.txt", "  colors 1\n"}}, &t, &error));
    EXPECT_EQ(error.rfind("a.txt:1: item 0 has no \"colors\"", 0), 0u) << error;
}

TEST(ContentParser, NumbersAreFiniteDecimalsOnly) {
    struct Case {
        const char* word;
        bool accepted;
        float value;
    };
    // The C library's strtod would take nan, inf and hexadecimal, so these words pin down a
    // stricter grammar. Digits are required: "5." and ".5" pass, "." and "1e" don't. Size is
    // limited too: 1e999 overflows a float, while 2000000 fits in one and is still refused.
    const Case cases[] = {
        {"0.7", true, 0.7f},   {"-0.25", true, -0.25f}, {"+2", true, 2.0f},  {".5", true, 0.5f},
        {"5.", true, 5.0f},    {"1e-2", true, 0.01f},   {"nan", false, 0},   {"NaN", false, 0},
        {"-nan", false, 0},    {"nan(1)", false, 0},    {"inf", false, 0},   {"-Infinity", false, 0},
        {"0x1p-1", false, 0},  {"0x10", false, 0},      {"1e", false, 0},    {"1e+", false, 0},
        {".", false, 0},       {"-", false, 0},         {"1.2.3", false, 0}, {"1e999", false, 0},
        {"2000000", false, 0},
    };
    const std::string item(kGoodItem);
    for (const Case& c : cases) {
        std::string text = item;
        text.replace(text.find("endScale 0.7"), 12, std::string("endScale ") + c.word);
        ContentTables t;
        std::string error;
        EXPECT_EQ(Parse(text, &t, &error), c.accepted) << c.word << ": " << error;
        if (c.accepted) {
            EXPECT_FLOAT_EQ(t.endItemScale[0], c.value) << c.word;
        } else {
            // The whole message is compared here, so the rejected word must be quoted exactly as
            // it was written.
            EXPECT_EQ(error, std::string("test.txt:6: \"") + c.word + "\" is not a number") << c.word;
        }
    }
}

TEST(ContentParser, WholeNumbersAreDecimalsOnly) {
    struct Case {
        const char* word;
        bool accepted;
        int value;
    };
    // One sign at most, and leading zeros are allowed. The upper limit is inclusive: 1000000
    // passes and 1000001 fails. The twenty nines exceed even 64 bits, so they must be refused
    // rather than wrapped into range.
    const Case cases[] = {
        {"3", true, 3},
        {"+3", true, 3},
        {"-1", true, -1},
        {"007", true, 7},
        {"1000000", true, 1000000},
        {"3x", false, 0},
        {"0x10", false, 0},
        {"3.0", false, 0},
        {"+-3", false, 0},
        {"--3", false, 0},
        {"++3", false, 0},
        {"+", false, 0},
        {"1000001", false, 0},
        {"99999999999999999999", false, 0},
    };
    const std::string item(kGoodItem);
    for (const Case& c : cases) {
        std::string text = item;
        text.replace(text.find("icon 3"), 6, std::string("icon ") + c.word);
        ContentTables t;
        std::string error;
        EXPECT_EQ(Parse(text, &t, &error), c.accepted) << c.word << ": " << error;
        if (c.accepted) {
            EXPECT_EQ(t.itemNameList[0], c.value) << c.word;
        } else {
            EXPECT_EQ(error, std::string("test.txt:3: \"") + c.word + "\" is not a whole number") << c.word;
        }
    }
}
