// The shop: the ShopManager with its skins, the shop button, and the shop screen with its tabs, the
// grid of nine cells, the coin balance and the two unlock controls.
#include "scene/ShopScene.h"
#include "scene/InterfaceBlocks.h"

#include <string>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "meta/ShopItemPrefab.h"
#include "meta/ShopManager.h"
#include "scene/SkinAssets.h"
#include "services/RewardAdButton.h"

namespace {

// Drawn over the interface (the shop screen covers it) and under it (the button stays behind the
// interface's panels).

// A small gold coin drawn as a round image.
void AddCoin(Scene& scene, UIRect* parent, Vector2 anchor, Vector2 pos, float size) {
    // A corner radius of half the size turns the square image into a disc. It takes no raycasts,
    // so the coin on the unlock button leaves the press to the button.
    AddImage(PlaceRect(scene, "coinIcon", parent, anchor, pos, {size, size}), kGold, size * 0.5f)
        ->raycastTarget = false;
}

// Builds the one cell that the manager gets as its shopItemPrefab. The set must already have been
// through AddShopArt, since its frames, badges and icon lists are handed over here; the item and
// mark pictures start without a sprite.
ShopItemPrefab* BuildCellTemplate(Scene& scene, UIRect* templates, const SkinSet& skins) {
    Button* button = MakeCell(scene, "shopCell", templates, {250, 250}, skins.lockedFrame, 40.0f);
    UIRect* cell = RectOf(button);
    auto* prefab = cell->sceneObject()->AddComponent<ShopItemPrefab>();
    prefab->bgImage = button->targetGraphic;
    prefab->itemImage = AddPicture(InsetRect(scene, "itemImage", cell, 34), nullptr);
    prefab->itemImage->cornerRadius = 20.0f;
    // The badge sits over the icon's top-right corner, drawn after it.
    prefab->markImage =
        AddPicture(PlaceRect(scene, "itemMark", cell, {1.0f, 1.0f}, {-8, -8}, {92, 92}), nullptr);
    prefab->lockBadgeSprite = skins.lockBadge;
    prefab->selectedBadgeSprite = skins.selectedBadge;
    prefab->lockedSprite = skins.lockedFrame;
    prefab->unlockedSprite = skins.unlockedFrame;
    prefab->selectedSprite = skins.selectedFrame;
    // The icon lists run in the same order as the manager's skin lists: needles follow one table,
    // stitches one variant number, and the backgrounds are the same list. One index therefore
    // means the same skin in both.
    prefab->needleSprites = skins.needleIcons;
    prefab->patternSprites = skins.stitchIcons;
    prefab->bgSprites = skins.backgrounds;
    // Each copy of the template calls its own cell.
    button->onClick.AddCall(prefab, &ShopItemPrefab::SelectItem);
    return prefab;
}

}  // namespace

// Hands the skins over as lists that match by index, a mesh and a material for each needle and
// stitch. The skin names are not passed on, and bgSkinMaterial takes textures, which BuildShop
// reads back later.
void BuildShopManager(Scene& scene, SceneObject& game) {
    SceneObject* object = scene.CreateObject("ShopManager", game.transform());
    auto* shop = object->AddComponent<ShopManager>();
    SkinSet skins = SkinAssets::BuildSkins();
    shop->needleSkinsMesh = skins.needleMeshes;
    shop->needleSkinsMaterials = skins.needleMaterials;
    shop->patternSkinsMesh = skins.stitchMeshes;
    shop->patternSkinsMaterials = skins.stitchMaterials;
    shop->bgSkinMaterial = skins.backgrounds;
}

// Finds the manager by its object name under game, so BuildShopManager has to run first with the
// same game object. Without a manager this returns before creating anything, the shop button
// included.
void BuildShop(Scene& scene, SceneObject& game) {
    SceneObject* managerObject = game.FindChild("ShopManager");
    ShopManager* shop = managerObject ? managerObject->GetComponent<ShopManager>() : nullptr;
    if (!shop) {
        LogError("The shop screen needs the ShopManager of the managers part; it is not built");
        return;
    }
    // Icons and frames for the cells; a background is its own icon.
    SkinSet skins;
    // Taking the backgrounds from the manager avoids a second BuildSkins, which would build the
    // meshes again as well. AddShopArt leaves this list alone.
    skins.backgrounds = shop->bgSkinMaterial;
    SkinAssets::AddShopArt(skins);

    // The shop button, behind the interface's panels.
    UICanvas* buttonCanvas =
        UICanvas::Create(scene, "ShopButtonCanvas", &game, SortingOrder(CanvasOrder::ShopButton));
    UIRect* buttonRoot = buttonCanvas->sceneObject()->GetComponent<UIRect>();
    Button* open =
        MakeButton(scene, "shopButton", buttonRoot, {0.0f, 1.0f}, {30, -190}, {196, 170}, kCoral, "Shop", 72);
    open->onClick.AddCall(shop, &ShopManager::OpenShop);

    // The shop screen.
    UICanvas* canvas = UICanvas::Create(scene, "ShopCanvas", &game, SortingOrder(CanvasOrder::Shop));
    UIRect* root = canvas->sceneObject()->GetComponent<UIRect>();
    UIRect* holder = MakeBackdrop(scene, "shopHolder", root);
    shop->shopHolder = holder->sceneObject();

    UIRect* panel = MakeCard(scene, "shopPanel", holder, {0, 0}, {980, 1560}, 56.0f);
    // Between the balance (six digits) and the close button.
    MakeLabel(scene, "shopTitle", panel, {0.5f, 1.0f}, {120, -40}, {360, 110}, "Shop", 84, kInk);

    Button* close = MakeCloseButton(scene, "shopCloseButton", panel);
    close->onClick.AddCall(shop, &ShopManager::CloseShop);

    UIRect* balance = PlaceRect(scene, "shopBalance", panel, {0.0f, 1.0f}, {50, -55}, {360, 80});
    AddCoin(scene, balance, {0.0f, 0.5f}, {0, 0}, 64);
    shop->coinsText = MakeLabel(scene, "coinsText", balance, {0.0f, 0.5f}, {80, 0}, {280, 80}, "0", 72, kInk);
    shop->coinsText->alignment = Text::Alignment::MiddleLeft;

    static const char* const tabLabels[ShopManager::kCategoryCount] = {"Needles", "Stitches", "Tables"};
    shop->tabColor = kTab;
    shop->tabSelectedColor = kTabOpen;
    for (int i = 0; i < ShopManager::kCategoryCount; ++i) {
        const std::string name = "shopTab" + std::to_string(i);
        // The offset centres the middle tab: i = 0, 1, 2 gives x = -312, 0, 312, so tabs 304 wide
        // stand 8 apart.
        Button* tab = MakeButton(scene, name.c_str(), panel, {0.5f, 1.0f}, {(i - 1) * 312.0f, -190},
                                 {304, 110}, i == 0 ? kTabOpen : kTab, tabLabels[i], 72);
        // The label is looked up by the button's name plus "Label", as in shopTab0Label, so this
        // line depends on how MakeButton names its child.
        tab->sceneObject()->FindChild(name + "Label")->GetComponent<Text>()->color = kInk;
        // i is captured by value, so each tab keeps its own category number. tabImages is filled
        // in the same order and can be indexed by it.
        tab->onClick.AddListener([shop, i] { shop->ChangeShopTab(i); });
        shop->tabImages.push_back(tab->sceneObject()->GetComponent<Image>());
    }

    UIRect* grid = UIRect::Create(scene, "itemsGrid", panel);
    grid->Place({0.5f, 1.0f}, {0, -340}, {840, 840});
    auto* layout = grid->sceneObject()->AddComponent<GridLayout>();
    // Three cells and two gaps fill the grid exactly: 3 * 250 + 2 * 45 = 840, across and down. The
    // cell size matches the template's, so change these numbers together.
    layout->cellSize = {250, 250};
    layout->spacing = {45, 45};
    layout->columns = 3;
    layout->childAlignment = GridLayout::Alignment::UpperCenter;
    shop->itemsGridLayout = layout;

    Button* unlock =
        MakeButton(scene, "shopUnlockButton", panel, {0.5f, 0.0f}, {-232, 70}, {440, 170}, kCoral, "", 0);
    UIRect* unlockRect = RectOf(unlock);
    MakeLabel(scene, "shopUnlockLabel", unlockRect, {0.5f, 1.0f}, {0, -12}, {400, 76}, "Unlock", 72,
              kLabelInk);
    AddCoin(scene, unlockRect, {0.5f, 0.0f}, {-78, 30}, 52);
    shop->unlockButtonText = MakeLabel(scene, "unlockButtonText", unlockRect, {0.5f, 0.0f}, {50, 18},
                                       {200, 76}, "1000", 72, kLabelInk);
    unlock->onClick.AddListener([shop] { shop->UnlockItem(false); });
    shop->unlockButton = unlock->sceneObject();

    Button* rewarded = MakeButton(scene, "shopRewardedButton", panel, {0.5f, 0.0f}, {232, 70}, {440, 170},
                                  kMint, "Free unlock", 72);
    rewarded->onClick.AddCall(shop, &ShopManager::UnlockItemRewarded);
    rewarded->sceneObject()->AddComponent<RewardAdButton>();
    shop->rewardedUnlockButton = rewarded->sceneObject();

    // The cell template waits, hidden, under the shop canvas.
    UIRect* templates = UIRect::Create(scene, "shopTemplates", root);
    // Switched off before the cell is built below it, so the template does not show at any moment
    // of the build.
    templates->sceneObject()->SetActive(false);
    shop->shopItemPrefab = BuildCellTemplate(scene, templates, skins);
}
