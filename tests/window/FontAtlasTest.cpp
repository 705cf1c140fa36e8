// The font atlas baked once and taken from the cache on later starts, with the same glyphs and
// pixels; a cache that is not the atlas's own (torn, foreign, of other faces) is baked over.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "render/FontAtlas.h"
#include "support/TempDir.h"

namespace {

class FontAtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* previous = std::getenv("KNIT_FONT_CACHE");
        if (previous) saved = previous;
        hadCache = previous != nullptr;
        folder = temp.path();
        ASSERT_FALSE(folder.empty());
        path = folder + "/cache/font-atlas";  // its folder made on the first write
        ::setenv("KNIT_FONT_CACHE", path.c_str(), 1);
    }
    void TearDown() override {
        if (hadCache)
            ::setenv("KNIT_FONT_CACHE", saved.c_str(), 1);
        else
            ::unsetenv("KNIT_FONT_CACHE");
    }
    std::vector<char> CacheBytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteCache(const std::vector<char>& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), std::streamsize(bytes.size()));
    }
    static std::vector<FontAtlas::Quad> Glyphs(const FontAtlas& atlas) {
        std::vector<FontAtlas::Quad> out;
        atlas.Layout("Knit Shop: 87% Match, Ünïcödé … ★", 64.0f, false, false, {0, 0, 2000, 100}, {0, 0},
                     out);
        atlas.Layout("START", 96.0f, true, false, {0, 0, 2000, 100}, {0, 0}, out);
        return out;
    }
    static void ExpectSame(const FontAtlas& a, const FontAtlas& b) {
        EXPECT_EQ(a.width(), b.width());
        EXPECT_EQ(a.height(), b.height());
        EXPECT_TRUE(a.pixels() == b.pixels()) << "the atlases' pixels differ";
        const std::vector<FontAtlas::Quad> x = Glyphs(a), y = Glyphs(b);
        ASSERT_EQ(x.size(), y.size());
        for (size_t i = 0; i < x.size(); ++i) {
            EXPECT_EQ(x[i].screen.x, y[i].screen.x) << i;
            EXPECT_EQ(x[i].screen.width, y[i].screen.width) << i;
            EXPECT_EQ(x[i].screen.y, y[i].screen.y) << i;
            EXPECT_EQ(x[i].uvMin, y[i].uvMin) << i;
            EXPECT_EQ(x[i].uvMax, y[i].uvMax) << i;
        }
    }

    knit_test::TempDir temp{"knit-font", "/tmp"};
    std::string folder, path, saved;
    bool hadCache = false;
};

TEST_F(FontAtlasTest, ALaterStartTakesTheBakedAtlasFromTheCacheAsItWas) {
    FontAtlas baked;
    ASSERT_TRUE(baked.Load()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    EXPECT_FALSE(baked.fromCache());
    ASSERT_FALSE(CacheBytes().empty()) << "the bake is kept";
    FontAtlas again;
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.fromCache());
    ExpectSame(baked, again);
}

TEST_F(FontAtlasTest, ACacheThatIsNotTheAtlasOwnIsBakedOverAndWrittenAgain) {
    FontAtlas baked;
    ASSERT_TRUE(baked.Load()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    const std::vector<char> good = CacheBytes();
    ASSERT_GT(good.size(), 1000u);
    std::vector<char> otherFaces = good;
    otherFaces[8] ^= 1;  // the key of the faces and settings it was baked from
    std::vector<char> wrongBox = good;
    // The header (magic, key, width, height: 24 bytes), the regular face's ok, ascent and glyph
    // count (9), then its first glyph: the high byte of its right edge.
    wrongBox[24 + 9 + 5] = char(0xff);  // the box reaches past the atlas
    const std::vector<std::vector<char>> broken = {
        {},                                                 // empty
        std::vector<char>(good.begin(), good.begin() + 5),  // torn in the header
        std::vector<char>(good.begin(), good.end() - 1),    // one row byte short
        [&] {
            auto v = good;
            v.push_back(0);
            return v;
        }(),  // a byte too many
        [&] {
            auto v = good;
            v[0] = 'X';
            return v;
        }(),  // not ours
        otherFaces,
        wrongBox,
    };
    for (size_t k = 0; k < broken.size(); ++k) {
        WriteCache(broken[k]);
        FontAtlas atlas;
        ASSERT_TRUE(atlas.Load()) << k;
        EXPECT_FALSE(atlas.fromCache()) << k;
        ExpectSame(baked, atlas);
        EXPECT_TRUE(CacheBytes() == good) << k << ": the cache is written again";
    }
}

// A FIFO left at the cache's path would block a plain open for reading until someone writes to
// it: the start must not wait on it, and the bake replaces it with a cache of its own.
TEST_F(FontAtlasTest, AFifoAtTheCachePathIsBakedOverWithoutWaiting) {
    ASSERT_EQ(::mkdir((folder + "/cache").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    FontAtlas atlas;
    ASSERT_TRUE(atlas.Load());
    EXPECT_FALSE(atlas.fromCache());
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the FIFO is replaced by the baked cache";
    FontAtlas again;
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.fromCache());
}

// Something far larger than any atlas at the cache's path is not read into memory at the start
// (nothing the atlas could take is that large): it is baked over.
TEST_F(FontAtlasTest, AHugeFileAtTheCachePathIsNotReadButBakedOver) {
    ASSERT_EQ(::mkdir((folder + "/cache").c_str(), 0700), 0);
    { std::ofstream(path, std::ios::binary) << "x"; }
    ASSERT_EQ(::truncate(path.c_str(), 64L << 20), 0);  // sparse: no disk taken
    EXPECT_TRUE(ReadFontCache().empty());
    FontAtlas atlas;
    ASSERT_TRUE(atlas.Load());
    EXPECT_FALSE(atlas.fromCache());
    FontAtlas again;
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.fromCache()) << "the baked cache took its place";
}

// A face cut short (a disk that filled while fonts were installed, a damaged copy in KNIT_FONT_DIR)
// is passed over with a warning before the glyph reader follows its offsets past its end, and the
// search goes on to the next folder: here the system's own faces, which give the same atlas.
TEST_F(FontAtlasTest, AFontCutShortIsPassedOverAndNeverReadPastItsEnd) {
    FontAtlas reference;
    ASSERT_TRUE(reference.Load()) << "DejaVu Sans is needed (fonts-dejavu-core)";
    ::setenv("KNIT_FONT_CACHE", "", 1);  // every load below bakes from the faces it found
    std::vector<uint8_t> regular, bold;
    ReadFontFaces(regular, bold);
    ASSERT_GT(regular.size(), 300000u);
    ASSERT_FALSE(bold.empty());
    const char* previous = std::getenv("KNIT_FONT_DIR");
    const std::string savedDir = previous ? previous : "";
    const std::string fonts = folder + "/fonts";
    ASSERT_EQ(::mkdir(fonts.c_str(), 0700), 0);
    ::setenv("KNIT_FONT_DIR", fonts.c_str(), 1);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes, size_t length) {
        std::ofstream(fonts + "/" + name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(length));
    };
    // Cut in the table directory, in the tables before the outlines, in the outlines, and in the last
    // table (the file's last byte or two may be padding).
    auto cut = [](const std::vector<uint8_t>& face, int k) {
        const size_t cuts[] = {100, 5000, face.size() * 2 / 5, face.size() - 2};
        return cuts[k];
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(cut(regular, k));
        for (const char* damaged : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            SCOPED_TRACE(damaged);
            const bool isRegular = damaged[10] == '.';
            write("DejaVuSans.ttf", regular, isRegular ? cut(regular, k) : regular.size());
            write("DejaVuSans-Bold.ttf", bold, isRegular ? bold.size() : cut(bold, k));
            LogCapture log;
            FontAtlas atlas;
            ASSERT_TRUE(atlas.Load());
            EXPECT_TRUE(log.Contains(fonts + "/" + damaged + " is damaged")) << "said which";
            ExpectSame(reference, atlas);
        }
    }
    if (previous)
        ::setenv("KNIT_FONT_DIR", savedDir.c_str(), 1);
    else
        ::unsetenv("KNIT_FONT_DIR");
}

TEST_F(FontAtlasTest, WithoutAPlaceForTheCacheTheAtlasIsBakedEveryTime) {
    ::setenv("KNIT_FONT_CACHE", "", 1);
    EXPECT_EQ(FontAtlas::CachePath(), "");
    for (int k = 0; k < 2; ++k) {
        FontAtlas atlas;
        ASSERT_TRUE(atlas.Load()) << "DejaVu Sans is needed (fonts-dejavu-core)";
        EXPECT_FALSE(atlas.fromCache());
    }
}

}  // namespace
