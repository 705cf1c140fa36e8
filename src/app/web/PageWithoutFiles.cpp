// The page has no file system. These take the place of the file-reading defaults of the engine and
// the renderer in the page's programs (only there: the backend's library also goes into the
// command-line program, which runs with the machine's files), so no file code is linked into them.
#include <memory>
#include <span>
#include <vector>

#include "app/web/LocalStorage.h"
#include "app/web/PageFonts.h"
#include "engine/SaveStorage.h"
#include "render/FontAtlas.h"

// The saves are in the browser's storage from the start; the backend installs its own form over
// this one when it opens.
std::unique_ptr<SaveStorage> MakeDefaultSaveStorage() {
    static LocalStorage browserStorage;
    return std::make_unique<LocalSaveStorage>(browserStorage);
}

// The font subsets are part of the page's code.
void ReadFontFaces(std::vector<uint8_t>& regular, std::vector<uint8_t>& bold) {
    const std::span<const uint8_t> faces[2] = {PageFontRegular(), PageFontBold()};
    regular.assign(faces[0].begin(), faces[0].end());
    bold.assign(faces[1].begin(), faces[1].end());
}

// Nowhere to keep the baked atlas: the page bakes its small subsets at every start.
std::vector<uint8_t> ReadFontCache() {
    return {};
}
void WriteFontCache(const std::vector<uint8_t>&) {}
