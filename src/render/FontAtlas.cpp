#include "render/FontAtlas.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/ServiceFiles.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STBRP_STATIC
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// The size the glyphs are baked at; texts are drawn from it scaled (the atlas has mipmaps).
constexpr float kBakeSize = 64.0f;
// Beyond Latin-1: punctuation and signs the interface may show.
const int kExtras[] = {0x2026, 0x2022, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x20AC,
                       0x2190, 0x2191, 0x2192, 0x2193, 0x2605, 0x2713, 0x2715, 0x266A, 0x2665};
constexpr int kAsciiCount = 127 - 32;
constexpr int kLatinCount = 256 - 160;
constexpr int kExtraCount = static_cast<int>(sizeof(kExtras) / sizeof(kExtras[0]));

// Plain stdio: the web build keeps the stream library out of its download.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    out.clear();
    // Read at once into its size when the file tells it, else in pieces.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    std::rewind(file);
    if (size > 0) {
        out.resize(static_cast<size_t>(size));
        out.resize(std::fread(out.data(), 1, out.size(), file));
    }
    unsigned char buffer[16384];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    std::fclose(file);
    return !out.empty();
}

// The next code point of UTF-8 text; malformed bytes read as '?' one at a time.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t b = byte(i);
    int extra = 0;
    uint32_t cp = 0;
    if (b < 0x80) {
        ++i;
        return b;
    } else if ((b & 0xE0) == 0xC0) {
        extra = 1;
        cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        extra = 3;
        cp = b & 0x07;
    } else {
        ++i;
        return '?';
    }
    for (int k = 1; k <= extra; ++k) {
        if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return '?';
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

uint32_t BigEndian(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int k = 0; k < size; ++k) value = (value << 8) | bytes[at + static_cast<size_t>(k)];
    return value;
}

// Whether the face's table directory and every table it names lie within the file. The glyph
// reader trusts those offsets and reads wherever they point: a file cut short would be read past
// its end. (It checks nothing else; the faces are the system's own.) Only faces read from files are
// checked: a program that carries its own faces knows them whole.
bool TablesFit(const std::vector<uint8_t>& face) {
    size_t directory = 0;
    if (face.size() >= 16 && BigEndian(face, 0, 4) == 0x74746366u)  // "ttcf": the first font of a collection
        directory = BigEndian(face, 12, 4);
    if (face.size() < 12 || directory > face.size() - 12) return false;
    const size_t tables = BigEndian(face, directory + 4, 2);
    if ((face.size() - directory - 12) / 16 < tables) return false;
    for (size_t k = 0; k < tables; ++k) {
        const size_t record = directory + 12 + 16 * k;
        const uint64_t offset = BigEndian(face, record + 8, 4), length = BigEndian(face, record + 12, 4);
        if (offset + length > face.size()) return false;
    }
    return true;
}

}  // namespace

// Weak: a program that carries its faces defines its own and leaves the file code out.
__attribute__((weak)) void ReadFontFaces(std::vector<uint8_t>& regular, std::vector<uint8_t>& bold) {
    const char* names[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    std::vector<uint8_t>* files[2] = {&regular, &bold};
    for (int f = 0; f < 2; ++f) {
        files[f]->clear();
        for (const std::string& dir : FontAtlas::SearchDirectories()) {
            const std::string path = dir + "/" + names[f];
            if (!ReadFile(path, *files[f])) continue;
            if (TablesFit(*files[f])) break;
            LogWarning("font " + path +
                       " is damaged (its tables run past the end of the file); it is not used");
            files[f]->clear();
        }
    }
}

namespace {

// What the cache's key covers besides the faces' bytes: change it with the baking or the layout
// of the cache.
constexpr uint32_t kCacheFormat = 1;
constexpr uint64_t kCacheMagic = 0x544e4f4654494e4bull;  // "KNITFONT" in the file

// FNV-1a over the bytes, eight at a time (a start reads about 1.4 MB of faces).
uint64_t HashBytes(uint64_t h, const std::vector<uint8_t>& bytes) {
    constexpr uint64_t kPrime = 0x100000001b3ull;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h = (h ^ word) * kPrime;
    }
    for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * kPrime;
    return (h ^ bytes.size()) * kPrime;
}

template <typename T>
void Put(std::vector<uint8_t>& out, const T& value) {
    const size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &value, sizeof(T));
}

// Reads a T at `at` and moves past it; false past the end.
template <typename T>
bool Take(const std::vector<uint8_t>& in, size_t& at, T& value) {
    if (in.size() < at || in.size() - at < sizeof(T)) return false;
    std::memcpy(&value, in.data() + at, sizeof(T));
    at += sizeof(T);
    return true;
}

}  // namespace

// Weak, as ReadFontFaces. The cache is read and written as the save's files are: a FIFO or a
// device left at its path is refused without blocking, and a new cache is written whole and
// renamed over the old one, so that a reader (another instance starting) sees the old file or the
// new one, never half of one.
__attribute__((weak)) std::vector<uint8_t> ReadFontCache() {
    std::vector<uint8_t> bytes;
    const std::string path = FontAtlas::CachePath();
    // The atlas at its tallest (1024 x 2048) and its glyph tables fit well inside this: a larger
    // file is not ours, and is not read into memory only to be baked over.
    constexpr off_t kLargestCache = 4 << 20;
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || st.st_size > kLargestCache) return bytes;
    std::string text;
    if (ReadServiceFile(path, &text, kLargestCache) == 0) bytes.assign(text.begin(), text.end());
    return bytes;
}

__attribute__((weak)) void WriteFontCache(const std::vector<uint8_t>& bytes) {
    const std::string path = FontAtlas::CachePath();
    if (path.empty()) return;
    // Without a cache the next start bakes again: nothing to tell the player.
    WriteFileAtomically(path, std::string(bytes.begin(), bytes.end()), nullptr);
}

std::string FontAtlas::CachePath() {
    if (const char* path = std::getenv("KNIT_FONT_CACHE")) return path;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/knitshop/font-atlas";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/knitshop/font-atlas";
    return std::string();
}

std::vector<uint8_t> FontAtlas::Serialise(uint64_t key) const {
    std::vector<uint8_t> out;
    out.reserve(64 + atlas.size() + 2 * faces[0].glyphs.size() * sizeof(Glyph));
    Put(out, kCacheMagic);
    Put(out, key);
    Put(out, static_cast<uint32_t>(atlasWidth));
    Put(out, static_cast<uint32_t>(atlasHeight));
    for (const Face& face : faces) {
        Put(out, static_cast<uint8_t>(face.ok));
        Put(out, face.ascent);
        Put(out, static_cast<uint32_t>(face.glyphs.size()));
        for (const Glyph& g : face.glyphs) Put(out, g);
    }
    out.insert(out.end(), atlas.begin(), atlas.end());
    return out;
}

bool FontAtlas::Deserialise(const std::vector<uint8_t>& bytes, uint64_t key) {
    size_t at = 0;
    uint64_t magic = 0, storedKey = 0;
    uint32_t width = 0, height = 0;
    if (!Take(bytes, at, magic) || magic != kCacheMagic || !Take(bytes, at, storedKey) || storedKey != key ||
        !Take(bytes, at, width) || !Take(bytes, at, height) || width != static_cast<uint32_t>(atlasWidth) ||
        height == 0 || height > 2048)
        return false;
    Face read[2];
    for (Face& face : read) {
        uint8_t ok = 0;
        uint32_t count = 0;
        if (!Take(bytes, at, ok) || !Take(bytes, at, face.ascent) || !Take(bytes, at, count) ||
            count != static_cast<uint32_t>(kAsciiCount + kLatinCount + kExtraCount))
            return false;
        face.ok = ok != 0;
        face.glyphs.resize(count);
        for (Glyph& g : face.glyphs)
            if (!Take(bytes, at, g) || g.x1 > width || g.y1 > height) return false;
    }
    if (!read[0].ok || bytes.size() - at != static_cast<size_t>(width) * height) return false;
    for (int f = 0; f < 2; ++f) {
        faces[f].glyphs = std::move(read[f].glyphs);
        faces[f].ascent = read[f].ascent;
        faces[f].ok = read[f].ok;
    }
    atlasHeight = static_cast<int>(height);
    atlas.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return true;
}

std::vector<std::string> FontAtlas::SearchDirectories() {
    std::vector<std::string> dirs;
    if (const char* dir = std::getenv("KNIT_FONT_DIR"); dir && *dir) dirs.emplace_back(dir);
    dirs.emplace_back("/usr/share/fonts/truetype/dejavu");
    return dirs;
}

int FontAtlas::GlyphIndex(uint32_t cp) {
    if (cp >= 32 && cp < 127) return static_cast<int>(cp - 32);
    if (cp >= 160 && cp < 256) return kAsciiCount + static_cast<int>(cp - 160);
    for (int k = 0; k < kExtraCount; ++k)
        if (static_cast<uint32_t>(kExtras[k]) == cp) return kAsciiCount + kLatinCount + k;
    return '?' - 32;
}

float LineHeightInEms(const std::vector<uint8_t>& face) {
    stbtt_fontinfo info;
    if (face.empty() || !stbtt_InitFont(&info, face.data(), stbtt_GetFontOffsetForIndex(face.data(), 0)))
        return 0.0f;
    return stbtt_ScaleForMappingEmToPixels(&info, 1.0f) / stbtt_ScaleForPixelHeight(&info, 1.0f);
}

bool FontAtlas::Bake(Face& face, void* packContext) {
    auto* pack = static_cast<stbtt_pack_context*>(packContext);
    std::vector<stbtt_packedchar> chars(kAsciiCount + kLatinCount + kExtraCount);
    stbtt_pack_range ranges[3] = {};
    ranges[0].font_size = kBakeSize;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = kAsciiCount;
    ranges[0].chardata_for_range = chars.data();
    ranges[1].font_size = kBakeSize;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = kLatinCount;
    ranges[1].chardata_for_range = chars.data() + kAsciiCount;
    ranges[2].font_size = kBakeSize;
    ranges[2].array_of_unicode_codepoints = const_cast<int*>(kExtras);
    ranges[2].num_chars = kExtraCount;
    ranges[2].chardata_for_range = chars.data() + kAsciiCount + kLatinCount;
    if (!stbtt_PackFontRanges(pack, face.file.data(), 0, ranges, 3)) return false;
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, face.file.data(), stbtt_GetFontOffsetForIndex(face.file.data(), 0)))
        return false;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    face.ascent = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakeSize);
    face.glyphs.resize(chars.size());
    for (size_t k = 0; k < chars.size(); ++k) {
        const stbtt_packedchar& c = chars[k];
        face.glyphs[k] = {c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance, c.xoff2, c.yoff2};
    }
    face.ok = true;
    return true;
}

bool FontAtlas::Load() {
    if (loaded) return true;
    ReadFontFaces(faces[0].file, faces[1].file);
    if (faces[0].file.empty()) {
        LogWarning(
            "font DejaVuSans.ttf not found (install fonts-dejavu-core or set KNIT_FONT_DIR): texts are not "
            "drawn");
        return false;
    }
    // The same faces baked the same way in an earlier run: their atlas as it was.
    uint64_t key = HashBytes(0xcbf29ce484222325ull ^ kCacheFormat, faces[0].file);
    key = HashBytes(key, faces[1].file);
    key = HashBytes(key, std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(kExtras),
                                              reinterpret_cast<const uint8_t*>(kExtras) + sizeof kExtras));
    key = (key ^ static_cast<uint64_t>(kBakeSize * 256.0f)) * 0x100000001b3ull;
    if (Deserialise(ReadFontCache(), key)) {
        for (Face& face : faces) std::vector<uint8_t>().swap(face.file);
        loaded = cached = true;
        return true;
    }
    // Both faces fill about a quarter of a 1024 x 2048 atlas: bake into 1024 rows (2048 if they do
    // not fit), then keep only the rows the glyphs use.
    bool regular = false, bold = faces[1].file.empty();
    for (int rows : {1024, 2048}) {
        atlasHeight = rows;
        atlas.assign(static_cast<size_t>(atlasWidth) * atlasHeight, 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, atlas.data(), atlasWidth, atlasHeight, 0, 2, nullptr)) return false;
        regular = Bake(faces[0], &pack);
        bold = faces[1].file.empty() || Bake(faces[1], &pack);
        stbtt_PackEnd(&pack);
        if (regular && bold) break;
    }
    if (!bold) LogWarning("the bold font does not fit the atlas");
    if (regular) {
        int used = 1;
        for (const Face& face : faces)
            for (const Glyph& g : face.glyphs) used = std::max<int>(used, g.y1 + 1);
        atlasHeight = std::min(atlasHeight, (used + 3) / 4 * 4);
        atlas.resize(static_cast<size_t>(atlasWidth) * atlasHeight);
        atlas.shrink_to_fit();
    }
    for (Face& face : faces) std::vector<uint8_t>().swap(face.file);
    if (!regular) {
        LogWarning("font DejaVuSans.ttf cannot be read: texts are not drawn");
        return false;
    }
    WriteFontCache(Serialise(key));
    loaded = true;
    return true;
}

float FontAtlas::LineWidth(std::string_view text, float size, bool bold) const {
    if (!loaded) return 0.0f;
    const Face& face = FaceOf(bold);
    const float scale = size / kBakeSize;
    float width = 0.0f;
    for (size_t i = 0; i < text.size();) width += face.glyphs[GlyphIndex(NextCodepoint(text, i))].xadvance;
    return width * scale;
}

void FontAtlas::Layout(std::string_view text, float size, bool bold, bool wrap, const Rect& rect,
                       Vector2 align, std::vector<Quad>& out) const {
    if (!loaded || size <= 0.0f) return;
    const Face& face = FaceOf(bold);
    const float scale = size / kBakeSize;

    // Lines: paragraphs at '\n', each broken at spaces to fit the width.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view paragraph = text.substr(start, end - start);
        while (wrap && LineWidth(paragraph, size, bold) > rect.width) {
            // The longest run of whole words that fits; a single long word stays whole.
            size_t cut = std::string_view::npos, pos = paragraph.find(' ');
            while (pos != std::string_view::npos &&
                   LineWidth(paragraph.substr(0, pos), size, bold) <= rect.width) {
                cut = pos;
                pos = paragraph.find(' ', pos + 1);
            }
            if (cut == std::string_view::npos) cut = paragraph.find(' ');
            if (cut == std::string_view::npos) break;
            lines.push_back(paragraph.substr(0, cut));
            paragraph = paragraph.substr(cut + 1);
        }
        lines.push_back(paragraph);
        start = end + 1;
    }

    const float blockHeight = size * static_cast<float>(lines.size());
    const float top = rect.y + blockHeight + (rect.height - blockHeight) * align.y;
    const float invW = 1.0f / static_cast<float>(atlasWidth), invH = 1.0f / static_cast<float>(atlasHeight);
    for (size_t l = 0; l < lines.size(); ++l) {
        const std::string_view line = lines[l];
        const float baseline = top - size * static_cast<float>(l) - face.ascent * scale;
        float pen = rect.x + (rect.width - LineWidth(line, size, bold)) * align.x;
        for (size_t i = 0; i < line.size();) {
            const Glyph& g = face.glyphs[GlyphIndex(NextCodepoint(line, i))];
            if (g.x1 > g.x0 && g.y1 > g.y0) {
                Quad q;
                q.screen = Rect{pen + g.xoff * scale, baseline - g.yoff2 * scale, (g.xoff2 - g.xoff) * scale,
                                (g.yoff2 - g.yoff) * scale};
                q.uvMin = Vector2(g.x0 * invW, g.y0 * invH);
                q.uvMax = Vector2(g.x1 * invW, g.y1 * invH);
                out.push_back(q);
            }
            pen += g.xadvance * scale;
        }
    }
}
