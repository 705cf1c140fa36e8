/*
 * Fills the pairs of disc and mark images from an item's palette, then shows the strip's object if
 * colour assist is on and at least one badge was filled.
 */
#include "ui/SymbolStrip.h"

#include "content/ColorSymbols.h"
#include "content/PatternManager.h"
#include "engine/SceneObject.h"
#include "engine/ui/Image.h"
#include "flow/GameManager.h"

void SymbolStrip::SetPalette(const std::vector<int>& palette) {
    const std::vector<int> assigned = ColorSymbols::Assign(palette);
    shownSymbols.clear();
    for (size_t k = 0; k < discs.size() && k < marks.size(); ++k) {
        // The size test comes first because it guards the reads of palette[k]. A badge also needs
        // a known colour and a sprite for its symbol.
        const bool has = k < palette.size() && palette[k] >= 0 &&
                         palette[k] < static_cast<int>(PatternManager::colorList.size()) &&
                         assigned[k] < static_cast<int>(sprites.size());
        discs[k]->sceneObject()->SetActive(has);
        if (!has) continue;
        const Color yarn = PatternManager::colorList[static_cast<size_t>(palette[k])];
        discs[k]->color = yarn;
        marks[k]->sprite = sprites[static_cast<size_t>(assigned[k])];
        marks[k]->color = ColorSymbols::Ink(yarn);
        // Skipped entries leave no gap here, so the list can be shorter than the palette.
        shownSymbols.push_back(assigned[k]);
    }
    Show(GameManager::Instance()->colorAssist);
}

void SymbolStrip::Show(bool on) {
    const bool shown = on && !shownSymbols.empty();
    if (sceneObject()->activeSelf() != shown) sceneObject()->SetActive(shown);
}

void SymbolStrip::RemapReferences(const CloneMap& map) {
    // Taken by reference, so the stored pointer itself is replaced.
    for (Image*& image : discs) image = map.Remap(image);
    for (Image*& image : marks) image = map.Remap(image);
}
