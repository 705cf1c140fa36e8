#pragma once
// One picture of a scene for the window tests: drawn into an off-screen target and read back. With
// KNIT_TEST_SHOTS set to a folder, each picture is also written there as <file>.png to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/Scene.h"
#include "render/GLCapture.h"
#include "render/GLRenderer.h"

namespace knit_test {

/// The running test's name as a file name (a shape's "name/shape" as "name-shape"), with
/// "-<shot>" after it when a shot is named.
inline std::string ShotName(const std::string& shot = "") {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    return shot.empty() ? name : name + "-" + shot;
}

/// Draws the scene into `into`, reads back width x height from its corner and binds the window's
/// own framebuffer again. Written as KNIT_TEST_SHOTS/<file>.png when that is set and file is not "".
inline PixelImage Draw(GLRenderer& renderer, Scene& scene, const GLRenderTarget& into, int width, int height,
                       const std::string& file) {
    into.Bind();
    renderer.Render(scene);
    PixelImage image = ReadFramebuffer(0, 0, width, height);
    GLRenderTarget::BindDefault();
    if (const char* dir = std::getenv("KNIT_TEST_SHOTS"); dir && !file.empty())
        WritePng(std::string(dir) + "/" + file + ".png", image);
    return image;
}

}  // namespace knit_test
