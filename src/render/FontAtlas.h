#pragma once
// The interface's font: DejaVu Sans (regular and bold) read from the system's font files at start
// (ReadFontFaces), its Latin-1 glyphs baked by stb_truetype into one single-channel atlas, and the layout of
// a UI text into glyph quads (line breaks at spaces, alignment, UTF-8).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/UIRect.h"

/// The bytes of the two faces an atlas bakes: the files DejaVuSans.ttf and DejaVuSans-Bold.ttf in
/// the first of FontAtlas::SearchDirectories() that has them; a face not found is left empty. A
/// program without a file system (the web page) defines its own, which takes the place of this
/// one at link time, so that none of the file code is linked into it.
void ReadFontFaces(std::vector<uint8_t>& regular, std::vector<uint8_t>& bold);
/// The height of a line of this face (ascender to descender, the size Layout takes) in ems; 0 when
/// the bytes are no font.
float LineHeightInEms(const std::vector<uint8_t>& face);

/// The baked atlas kept between runs, since baking it is a good part of the start: the bytes
/// WriteFontCache last kept (empty if none), and keeping new ones. The atlas checks what it reads
/// (its faces and the baking's settings) and bakes again when anything differs. The default keeps
/// one file, FontAtlas::CachePath(); the web page, without files, defines its own that keeps nothing.
std::vector<uint8_t> ReadFontCache();
void WriteFontCache(const std::vector<uint8_t>& bytes);

class FontAtlas {
  public:
    /// A glyph to draw: its rectangle on the reference screen (before any rotation) and in the atlas.
    struct Quad {
        Rect screen;
        Vector2 uvMin, uvMax;  // atlas coordinates, v from the top row
    };

    /// Where the font files are looked for: $KNIT_FONT_DIR, then Debian's fonts-dejavu-core.
    static std::vector<std::string> SearchDirectories();
    /// The file of the baked atlas: $KNIT_FONT_CACHE (set and empty: none), else knitshop/font-atlas
    /// in $XDG_CACHE_HOME or ~/.cache; empty when there is no such place.
    static std::string CachePath();

    /// Reads and bakes the regular and bold faces, or takes the atlas baked from the same faces in
    /// an earlier run. False (logged) when the regular face is missing; a missing bold face falls
    /// back to the regular one.
    bool Load();
    bool isLoaded() const { return loaded; }
    /// Whether Load took the atlas from the cache rather than baking it.
    bool fromCache() const { return cached; }

    int width() const { return atlasWidth; }
    int height() const { return atlasHeight; }
    /// The baked atlas, until ReleasePixels (once it has been uploaded).
    const std::vector<uint8_t>& pixels() const { return atlas; }
    /// Frees the atlas's pixels; the layout goes on working from the glyph boxes.
    void ReleasePixels() { std::vector<uint8_t>().swap(atlas); }

    /// Lays the text out in rect: lines of `size` reference pixels, broken at spaces to fit the
    /// width when wrap is set, placed by align (x: 0 left .. 1 right, y: 0 bottom .. 1 top).
    /// Appends the glyphs to out.
    void Layout(std::string_view text, float size, bool bold, bool wrap, const Rect& rect, Vector2 align,
                std::vector<Quad>& out) const;
    /// The width of one line of text at size.
    float LineWidth(std::string_view text, float size, bool bold) const;

  private:
    // A baked glyph (as stb_truetype packs it): its box in the atlas, offsets from the pen at the
    // baked size, and the advance.
    struct Glyph {
        uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance, xoff2, yoff2;
    };
    struct Face {
        std::vector<uint8_t> file;  // freed once baked
        std::vector<Glyph> glyphs;  // in the order of GlyphIndex
        float ascent = 0.0f;        // at the baked size, in pixels above the baseline
        bool ok = false;
    };
    static int GlyphIndex(uint32_t codepoint);
    const Face& FaceOf(bool bold) const { return bold && faces[1].ok ? faces[1] : faces[0]; }
    bool Bake(Face& face, void* packContext);
    // The cache's bytes: a header naming the faces and settings, the glyphs, the atlas's rows.
    std::vector<uint8_t> Serialise(uint64_t key) const;
    bool Deserialise(const std::vector<uint8_t>& bytes, uint64_t key);

    Face faces[2];
    std::vector<uint8_t> atlas;
    int atlasWidth = 1024, atlasHeight = 1024;  // the height: the rows the glyphs use, once baked
    bool loaded = false;
    bool cached = false;
};
