#pragma once
// The font subsets the page carries in its code, so that it needs no file system: a source made at
// build time from the site's subset fonts (EmbedFonts.cmake) defines these.
#include <cstdint>
#include <span>

std::span<const uint8_t> PageFontRegular();
std::span<const uint8_t> PageFontBold();
