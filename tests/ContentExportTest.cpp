// The JSON export of the content tables and the contact sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

#include "content/ColorSymbols.h"
#include "content/ContentExport.h"
#include "content/PatternManager.h"
#include "engine/ImageWrite.h"

namespace fs = std::filesystem;

namespace {

fs::path TempDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() /
        ("knit_" + name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Width and height from a PNG file's IHDR chunk; false if the file is not a PNG.
bool PngSize(const fs::path& path, int* w, int* h) {
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || !std::equal(signature, signature + 8, head)) return false;
    auto be = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    *w = be(16);
    *h = be(20);
    return true;
}

}  // namespace

TEST(ContentExport, JsonHoldsEveryTableByName) {
    const nlohmann::json j = ContentToJson();
    const std::set<std::string> expected = {"patternList",
                                            "coinFlyLevelList",
                                            "clientWishList",
                                            "patternColors",
                                            "colorList",
                                            "itemNameList",
                                            "endItemPosition",
                                            "gameZoomPatternPosition",
                                            "gameZoomPatternScale",
                                            "endItemScale",
                                            "endItemRotation",
                                            "bonusLevelsPatternList",
                                            "challengeLevelsPatternList",
                                            "challengePatternColors",
                                            "bonusLevelColor",
                                            "tableColorList",
                                            "tableColorLevelIndex"};
    std::set<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.insert(it.key());
    EXPECT_EQ(keys, expected);

    EXPECT_EQ(j["patternList"].size(), 197u);
    EXPECT_EQ(j["coinFlyLevelList"].size(), 41u);
    EXPECT_EQ(j["clientWishList"].size(), 39u);
    EXPECT_EQ(j["colorList"].size(), 16u);
    EXPECT_EQ(j["bonusLevelsPatternList"].size(), 5u);
    EXPECT_EQ(j["challengeLevelsPatternList"].size(), 54u);
    EXPECT_EQ(j["tableColorList"].size(), 7u);
    EXPECT_EQ(j["tableColorLevelIndex"].size(), 39u);
    for (const char* perItem : {"patternColors", "itemNameList", "endItemPosition", "gameZoomPatternPosition",
                                "gameZoomPatternScale", "endItemScale", "endItemRotation"})
        EXPECT_EQ(j[perItem].size(), 197u) << perItem;
}

TEST(ContentExport, ValuesRoundTrip) {
    const nlohmann::json j = ContentToJson();
    // A pattern is an array of rows of ints.
    EXPECT_EQ(j["patternList"][4].get<IntGrid>(), PatternManager::patternList[4]);
    EXPECT_EQ(j["challengeLevelsPatternList"][53].get<IntGrid>(),
              PatternManager::challengeLevelsPatternList[53]);
    // A colour is [r, g, b, a] from 0 to 1.
    const auto red = j["colorList"][5].get<std::vector<float>>();
    ASSERT_EQ(red.size(), 4u);
    EXPECT_FLOAT_EQ(red[0], 1.0f);
    EXPECT_FLOAT_EQ(red[1], 57 / 255.0f);
    EXPECT_FLOAT_EQ(red[3], 1.0f);
    ASSERT_EQ(j["bonusLevelColor"].size(), 4u);
    EXPECT_FLOAT_EQ(j["bonusLevelColor"][1].get<float>(), 190 / 255.0f);
    // A vector is [x, y, z], written as the short decimal the data holds.
    ASSERT_EQ(j["endItemPosition"][0].size(), 3u);
    EXPECT_EQ(j["endItemPosition"][0].dump(), "[0.187,0.0,0.475]");
    EXPECT_EQ(j["gameZoomPatternScale"][4].dump(), "2.13");
    EXPECT_EQ(j["clientWishList"][1].dump(), "[3,4,5,6]");
    EXPECT_EQ(j["patternColors"][3].dump(), "[9,10]");
}

TEST(ContentExport, ContactSheetIsWrittenWhole) {
    const fs::path dir = TempDir("sheet");
    const fs::path png = dir / "sheet.png";
    std::string error;
    ASSERT_TRUE(WriteContactSheet(png.string(), &error)) << error;
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(png, &w, &h));
    EXPECT_GT(w, 1000);
    EXPECT_GT(h, 1000);
    // Nothing but the sheet is left in the directory (the temporary file was renamed).
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
    fs::remove_all(dir);
}

// With symbols every stitch carries its colour's symbol in the ink the game uses: read back from the
// pixels, all stitches given one symbol show one shape, different symbols show different shapes, and
// a stitch shows the symbol the game gives its colour in that item. Without symbols a stitch is flat.
TEST(ContentExport, ContactSheetWithSymbolsShowsEachColoursSymbolOnItsStitches) {
    struct Pattern {
        const IntGrid* grid;
        std::vector<int> palette;
        std::vector<Color> colors;
    };
    std::vector<Pattern> patterns;
    auto colorsOf = [](const std::vector<int>& palette) {
        std::vector<Color> out;
        for (int p : palette) out.push_back(PatternManager::colorList[static_cast<size_t>(p)]);
        return out;
    };
    for (size_t i = 0; i < PatternManager::patternList.size(); ++i)
        patterns.push_back({&PatternManager::patternList[i], PatternManager::patternColors[i],
                            colorsOf(PatternManager::patternColors[i])});
    for (const IntGrid& grid : PatternManager::bonusLevelsPatternList)
        patterns.push_back({&grid, {0}, {PatternManager::bonusLevelColor}});
    for (size_t i = 0; i < PatternManager::challengeLevelsPatternList.size(); ++i)
        patterns.push_back({&PatternManager::challengeLevelsPatternList[i],
                            PatternManager::challengePatternColors[i],
                            colorsOf(PatternManager::challengePatternColors[i])});

    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // Which pixels of a stitch's square are in the given colour.
    auto maskOf = [&](const ContactSheet& sheet, const ContactSheet::Box& box, const Color& c) {
        std::vector<bool> mask;
        for (int y = box.y; y < box.y + box.size; ++y)
            for (int x = box.x; x < box.x + box.size; ++x) {
                const unsigned char* p = &sheet.rgba[(static_cast<size_t>(y) * sheet.width + x) * 4];
                mask.push_back(p[0] == byte(c.r) && p[1] == byte(c.g) && p[2] == byte(c.b));
            }
        return mask;
    };

    const ContactSheet plain = DrawContactSheet(false);
    const ContactSheet marked = DrawContactSheet(true);
    std::map<int, std::vector<bool>> shapeOf;  // symbol -> the ink pixels it makes
    int stitches = 0;
    for (size_t slot = 0; slot < patterns.size(); ++slot) {
        const Pattern& pattern = patterns[slot];
        const std::vector<int> symbols = ColorSymbols::Assign(pattern.palette);
        for (size_t r = 0; r < pattern.grid->size(); ++r)
            for (size_t c = 0; c < (*pattern.grid)[r].size(); ++c) {
                const int k = (*pattern.grid)[r][c];
                if (k <= 0) continue;
                const Color& yarn = pattern.colors[static_cast<size_t>(k - 1)];
                const int row = static_cast<int>(r), column = static_cast<int>(c);
                const std::vector<bool> flat =
                    maskOf(plain, ContactSheet::StitchBox(static_cast<int>(slot), row, column, false), yarn);
                ASSERT_EQ(std::count(flat.begin(), flat.end(), false), 0)
                    << "slot " << slot << ": a plain stitch is flat";

                const ContactSheet::Box box =
                    ContactSheet::StitchBox(static_cast<int>(slot), row, column, true);
                const std::vector<bool> ink = maskOf(marked, box, ColorSymbols::Ink(yarn));
                const std::vector<bool> wool = maskOf(marked, box, yarn);
                const long inked = std::count(ink.begin(), ink.end(), true);
                // The symbol covers the middle of the stitch and leaves yarn round it.
                ASSERT_GT(inked, static_cast<long>(ink.size()) / 6) << "slot " << slot;
                ASSERT_GT(std::count(wool.begin(), wool.end(), true), static_cast<long>(ink.size()) / 6)
                    << "slot " << slot;
                ASSERT_TRUE(ink[ink.size() / 2]) << "slot " << slot;
                const int symbol = symbols[static_cast<size_t>(k - 1)];
                auto [known, added] = shapeOf.emplace(symbol, ink);
                if (!added) {
                    ASSERT_EQ(known->second, ink)
                        << "slot " << slot << " colour " << k << ": symbol " << symbol;
                }
                ++stitches;
            }
    }
    EXPECT_GT(stitches, 10000);
    EXPECT_EQ(shapeOf.size(), static_cast<size_t>(ColorSymbols::kCount)) << "every symbol is used somewhere";
    for (auto a = shapeOf.begin(); a != shapeOf.end(); ++a)
        for (auto b = std::next(a); b != shapeOf.end(); ++b)
            EXPECT_NE(a->second, b->second) << "symbols " << a->first << " and " << b->first << " look alike";
}

// An image is written under a fresh temporary name: a link or a FIFO that someone left at the name
// "<file>.tmp" is neither written through nor waited on, and stays as it was.
TEST(ContentExport, AnImageNeverGoesThroughWhatLiesAtATemporaryName) {
    const fs::path dir = TempDir("plantedpng");
    const fs::path out = dir / "sheet.png", planted = dir / "sheet.png.tmp", victim = dir / "victim";
    const std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 255, 0, 255};
    enum class Planted { Link, Fifo };
    for (Planted kind : {Planted::Link, Planted::Fifo}) {
        SCOPED_TRACE(kind == Planted::Link ? "a link" : "a FIFO");
        fs::remove(out);
        fs::remove(planted);
        std::ofstream(victim) << "precious";
        if (kind == Planted::Link)
            fs::create_symlink(victim, planted);
        else
            ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        ::alarm(20);  // a write that waits for a reader is a failure, not a stuck test run
        std::string error;
        EXPECT_TRUE(WritePng(out.string(), 2, 1, pixels, &error)) << error;
        ::alarm(0);
        int w = 0, h = 0;
        EXPECT_FALSE(fs::is_symlink(out));
        EXPECT_TRUE(PngSize(out, &w, &h));
        EXPECT_EQ(w, 2);
        std::ifstream kept(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "precious");
        EXPECT_EQ(kind == Planted::Link ? fs::is_symlink(planted) : fs::is_fifo(planted), true);
    }
    fs::remove_all(dir);
}

TEST(ContentExport, FailedWritesLeaveNothingBehind) {
    const fs::path dir = TempDir("badpng");
    std::string error;
    // A directory that does not exist.
    EXPECT_FALSE(WriteContactSheet((dir / "missing" / "sheet.png").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // Bad sizes and buffers.
    EXPECT_FALSE(WritePng((dir / "a.png").string(), 0, 4, {}, &error));
    EXPECT_FALSE(WritePng((dir / "b.png").string(), 2, 2, std::vector<unsigned char>(15, 0), &error));
    // The target is a directory: the temp file is written, the rename fails and is cleaned up.
    fs::create_directories(dir / "taken.png" / "inside");
    EXPECT_FALSE(WritePng((dir / "taken.png").string(), 1, 1, {1, 2, 3, 255}, &error));
    EXPECT_FALSE(fs::exists(dir / "taken.png.tmp"));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);  // only the directory made above
    // A good write replaces an existing file.
    const std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 255, 0, 255};
    ASSERT_TRUE(WritePng((dir / "ok.png").string(), 2, 1, pixels, &error)) << error;
    ASSERT_TRUE(WritePng((dir / "ok.png").string(), 1, 2, pixels, &error)) << error;
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(dir / "ok.png", &w, &h));
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 2);
    fs::remove_all(dir);
}
