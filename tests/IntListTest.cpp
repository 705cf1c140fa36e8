/*
 * Pins down how comma-separated text becomes a list of integers and back. Parsing yields one
 * optional per entry, so a bad token stays in place as an empty value and is counted, while
 * entries beyond the caller's limit are dropped and flagged. Filling then swaps the empty values
 * for a default, and joining writes plain integers out again.
 */
#include "core/IntList.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Opt = std::optional<int>;
constexpr Opt kBad = std::nullopt;

struct ParseCase {
    const char* text;
    size_t maxItems;
    std::vector<Opt> values;
    int badTokens;
    bool truncated;
};

TEST(IntList, ParseTable) {
    // Empty text holds no entries, yet a lone space holds one bad entry. A trailing comma opens
    // one more empty entry, which is why "1,2," with a limit of 2 is truncated while "1,2" fits
    // exactly. Entries past the limit do not add to the bad count.
    const ParseCase cases[] = {
        {"", 10, {}, 0, false},
        {"1", 10, {1}, 0, false},
        {"3,x,,7", 10, {3, kBad, kBad, 7}, 2, false},
        {" 4 , 5", 10, {4, 5}, 0, false},
        {"\t6\n", 10, {6}, 0, false},
        {"99999999999", 10, {kBad}, 1, false},
        {"2147483647,-2147483648,2147483648,-2147483649", 10, {INT_MAX, INT_MIN, kBad, kBad}, 2, false},
        {"-1,0,100", 10, {-1, 0, 100}, 0, false},
        {"57,-1,0,-1", 10, {57, -1, 0, -1}, 0, false},
        {"1,2,", 10, {1, 2, kBad}, 1, false},
        {",", 10, {kBad, kBad}, 2, false},
        {" ", 10, {kBad}, 1, false},
        {"+1,1.5,1e3,0x10,--1,-,1 2,007,-0", 20, {kBad, kBad, kBad, kBad, kBad, kBad, kBad, 7, 0}, 7, false},
        {"1,2,3", 2, {1, 2}, 0, true},
        {"1,2", 2, {1, 2}, 0, false},
        {"1,2,", 2, {1, 2}, 0, true},
        {"1", 0, {}, 0, true},
        {"", 0, {}, 0, false},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" maxItems " + std::to_string(c.maxItems));
        IntListParse parse = ParseIntList(c.text, c.maxItems);
        EXPECT_EQ(parse.values, c.values);
        EXPECT_EQ(parse.badTokens, c.badTokens);
        EXPECT_EQ(parse.truncated, c.truncated);
    }
}

TEST(IntList, HugeTextReadsOnlyMaxItems) {
    std::string many;
    many.reserve(10'000'000);
    while (many.size() < 10'000'000) many += "1,";
    // The text holds five million entries, of which only the first 54 may come back.
    IntListParse parse = ParseIntList(many, 54);
    ASSERT_EQ(parse.values.size(), 54u);
    EXPECT_EQ(parse.values.front(), 1);
    EXPECT_EQ(parse.badTokens, 0);
    EXPECT_TRUE(parse.truncated);

    // One 10 MB token is one bad entry, however long.
    std::string digits(10'000'000, '1');
    parse = ParseIntList(digits + ",2", 5);
    EXPECT_EQ(parse.values, (std::vector<Opt>{kBad, 2}));
    EXPECT_EQ(parse.badTokens, 1);
    EXPECT_FALSE(parse.truncated);
}

TEST(IntList, JoinAndRoundTrip) {
    EXPECT_EQ(JoinIntList({}), "");
    EXPECT_EQ(JoinIntList({7}), "7");
    EXPECT_EQ(JoinIntList({57, -1, 0, -1}), "57,-1,0,-1");
    EXPECT_EQ(JoinIntList({1, 0, 0, 1, 0}), "1,0,0,1,0");

    // Covers both ends of the int range, and the limit equals the entry count, so an exact fit
    // must not be flagged as truncated.
    std::vector<int> values = {INT_MIN, -1, 0, 1, 100, INT_MAX};
    IntListParse parse = ParseIntList(JoinIntList(values), values.size());
    EXPECT_EQ(parse.badTokens, 0);
    EXPECT_FALSE(parse.truncated);
    EXPECT_EQ(FillMissing(parse, 0), values);
}

TEST(IntList, FillMissingKeepsPositions) {
    // Both bad entries become -1 in place, so 7 keeps index 3.
    EXPECT_EQ(FillMissing(ParseIntList("3,x,,7", 10), -1), (std::vector<int>{3, -1, -1, 7}));
    EXPECT_TRUE(FillMissing(ParseIntList("", 10), -1).empty());
}

}  // namespace
