// The JSON export of the content tables and the contact sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <unistd.h>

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
