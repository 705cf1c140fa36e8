#pragma once
// Writing images to files (tools and tests; the game itself never writes images).
#include <string>
#include <vector>

/// Writes a w x h image of 8-bit RGBA pixels (rows top to bottom, 4 bytes a pixel) as a PNG file.
/// The file is written under a fresh temporary name (created exclusively, never through a link) and
/// renamed into place, so a failed write leaves no half-written file at `path`; path's directory
/// must exist, and what is at path must be a file or nothing (a FIFO, a device, a directory there is
/// refused and left alone). Returns false and sets *error (if given) on failure.
bool WritePng(const std::string& path, int w, int h, const std::vector<unsigned char>& rgba,
              std::string* error);
