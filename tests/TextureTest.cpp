// Textures drawn in code, and deferred ones: drawn when their pixels are first needed, freed and
// drawn again on request.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Log.h"
#include "engine/Texture.h"

namespace {

// Three by two texels of four bytes make 24 bytes, in the order red, green, blue, alpha. The
// expected values show that channels round to the nearest byte: 0.5 * 255 = 127.5 gives 128 and
// 0.25 * 255 = 63.75 gives 64, where cutting off would give 127 and 63.
TEST(TextureTest, AFilledTextureHoldsItsColourInEveryTexel) {
    const Texture t("fill", 3, 2, Color(1.0f, 0.5f, 0.0f, 0.25f));
    ASSERT_EQ(t.pixels.size(), 3u * 2u * 4u);
    for (size_t i = 0; i < t.pixels.size(); i += 4) {
        EXPECT_EQ(t.pixels[i], 255);
        EXPECT_EQ(t.pixels[i + 1], 128);
        EXPECT_EQ(t.pixels[i + 2], 0);
        EXPECT_EQ(t.pixels[i + 3], 64);
    }
}

TEST(TextureTest, ADeferredTextureIsDrawnWhenNeededAndAgainAfterItsPixelsWereFreed) {
    int drawn = 0;
    // The size is given up front, so width can be read without drawing. The counter is captured by
    // reference and shows exactly when the drawing runs.
    const TexturePtr t = Texture::Deferred("later", 2, 2, [&drawn] {
        ++drawn;
        auto pixels = std::make_shared<Texture>("drawn", 2, 2, Color(0.0f, 0.0f, 1.0f, 1.0f));
        pixels->nearestFilter = true;
        return pixels;
    });
    EXPECT_EQ(t->width, 2);
    EXPECT_TRUE(t->pixels.empty());
    EXPECT_EQ(drawn, 0);
    t->Ready();
    // The second call must find the pixels in place and draw nothing.
    t->Ready();
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(t->GetPixel(1, 1), Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(t->nearestFilter) << "the drawing's sampling flags come with its pixels";
    t->ReleasePixels();
    EXPECT_TRUE(t->pixels.empty());
    t->Ready();
    EXPECT_EQ(drawn, 2);
    // Two by two texels of four bytes: 16 bytes again after the redraw.
    EXPECT_EQ(t->pixels.size(), 16u);

    // An ordinary texture keeps its pixels.
    Texture plain("plain", 1, 1);
    plain.ReleasePixels();
    EXPECT_EQ(plain.pixels.size(), 4u);
}

TEST(TextureTest, ADeferredTextureDrawnAtAnotherSizeStaysBlankAndSaysSo) {
    LogCapture log;
    const TexturePtr t =
        Texture::Deferred("wrong", 4, 4, [] { return std::make_shared<Texture>("x", 2, 2); });
    t->Ready();
    // The drawing is 2 x 2 where 4 x 4 was promised, so its pixels are not taken over: 64 zero
    // bytes remain, and one log line names the texture.
    EXPECT_EQ(t->pixels, std::vector<uint8_t>(4 * 4 * 4, 0));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("wrong"), std::string::npos);
}

}  // namespace
