#pragma once
// The coin wallet, the inventory of cosmetic skins and the shop screen. Three skin categories:
// 0 needles (mesh + material), 1 patterns (the placed stitches' mesh + material), 2 backgrounds (the
// table's texture). Each item is locked or unlocked, one item per category is selected, and the
// board, the needles and the table show the selection (they read it directly). The unlock control
// buys a random locked item of the open tab at a price that rises with the unlocked count; a rewarded
// video unlocks one for free; the gift box takes a random locked item of any category, which is
// unlocked and selected at once. Everything is stored after every change.
//
// Stored keys: "Coins", "SelectedNeedle", "SelectedPattern", "SelectedBackground" (ints);
// "NeedlesInventory", "PatternsInventory", "BackgroundInventory" (0/1 flags joined by ",", e.g.
// "1,0,0,1,0").
//
// Where the rules leave a gap:
// - Only the first N flags of a category count (N = its number of skins); stored surplus entries are
//   kept and written back, but are never drawn, priced or sold.
// - A rewarded unlock that finds the open tab complete unlocks a random locked item of another
//   category instead (the video was watched); with nothing locked anywhere it changes nothing. The
//   rewarded control is hidden with the unlock control, so that case needs a tab switched while the
//   video played.
// - GetRandomLockedReward with nothing locked anywhere unlocks nothing and returns an empty name and
//   no icon; HasLockedItem tells beforehand whether a reward exists.
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ObjectPool.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Ref.h"
#include "engine/Texture.h"
#include "meta/ShopItemPrefab.h"

class SceneObject;
class Text;
class Image;
class GridLayout;

class ShopManager : public ComponentBase<ShopManager> {
  public:
    static constexpr int kCategoryCount = 3;
    static constexpr int kMaxItems = 9;  // entries of a price table
    static constexpr int kCellPoolSize = 9;

    ShopManager() = default;
    ShopManager(const ShopManager&) = delete;
    ~ShopManager() override;

    /// The registered instance; else the first ShopManager in the current scene, inactive objects
    /// included; else a new object "ShopManager" with one.
    static ShopManager* Instance();

    // Skins (scene assets) ------------------------------------------------------------------------
    std::vector<MaterialPtr> needleSkinsMaterials;
    std::vector<MeshPtr> needleSkinsMesh;
    std::vector<MaterialPtr> patternSkinsMaterials;
    std::vector<MeshPtr> patternSkinsMesh;
    std::vector<TexturePtr> bgSkinMaterial;

    // The shop screen (scene references) ----------------------------------------------------------
    Ref<SceneObject> shopHolder;
    Ref<SceneObject> unlockButton;
    Ref<Text> unlockButtonText;
    /// The rewarded unlock control; hidden together with unlockButton.
    Ref<SceneObject> rewardedUnlockButton;
    Ref<GridLayout> itemsGridLayout;
    Ref<ShopItemPrefab> shopItemPrefab;
    std::unique_ptr<ObjectPool<ShopItemPrefab>> shopItemPrefabObjectPool;
    Ref<Text> coinsText;
    /// The three tab buttons' images, by category: the open tab shows tabSelectedColor.
    std::vector<Ref<Image>> tabImages;
    Color tabColor{1.0f};
    Color tabSelectedColor{1.0f};
    /// The table's current tint (the Table keeps it); the Tables tab shows its tiles in it.
    Color tableColor{1.0f};

    // Wallet and inventory ----------------------------------------------------------------------------
    int coins = 0;
    std::array<int, kMaxItems> needlePrice{0, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    std::array<int, kMaxItems> patternPrice{0, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    std::array<int, kMaxItems> backgroundPrice{0, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000};
    int selectedNeedle = 0;
    int selectedPattern = 0;
    int selectedBackground = 0;
    std::vector<int> unlockedNeedles;
    std::vector<int> unlockedPatterns;
    std::vector<int> unlockedBackgrounds;
    int currentGrid = 0;

    // Operations ------------------------------------------------------------------------------------
    void OpenShop();
    void CloseShop();
    void ChangeShopTab(int category);
    void UnlockItem(bool isFree);
    void UnlockItemRewarded();
    void UnlockItemFree();
    void ShowShopItems();
    void AddCoins(int _coins);
    /// (category name "Needles", "Pattern" or "Background", icon) of a random locked item, which is
    /// unlocked and selected.
    std::pair<std::string, TexturePtr> GetRandomLockedReward();
    /// Writes the wallet and inventory keys and saves, waiting for the write.
    void SaveInventory();
    /// Writes the wallet and inventory keys to the store without saving.
    void WriteInventory();
    void ResetItems();

    /// Some item of some category is still locked.
    bool HasLockedItem() const;

    // Per category (0 needles, 1 patterns, 2 backgrounds) -----------------------------------------
    int ItemCount(int category) const;
    std::vector<int>& Flags(int category);
    const std::vector<int>& Flags(int category) const;
    int& Selected(int category);
    int Selected(int category) const;
    /// Unlocked items among the category's items.
    int UnlockedCount(int category) const;
    /// The price of the category's next unlock.
    int NextPrice(int category) const;
    bool IsUnlocked(int category, int item) const;
    /// Raises the category's "selection changed" event.
    static void RaiseSelectionChanged(int category);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Stored keys.
    static constexpr const char* COINS = "Coins";
    static constexpr const char* SELECTED_NEEDLE = "SelectedNeedle";
    static constexpr const char* SELECTED_PATTERN = "SelectedPattern";
    static constexpr const char* SELECTED_BACKGROUND = "SelectedBackground";
    static constexpr const char* NEEDLES_INVENTORY = "NeedlesInventory";
    static constexpr const char* PATTERNS_INVENTORY = "PatternsInventory";
    static constexpr const char* BACKGROUND_INVENTORY = "BackgroundInventory";

  private:
    /// The unlock control faded while the wallet cannot pay its price.
    void ShowUnlockAffordable();
    /// A tap on an unlock the wallet cannot pay: the control shakes.
    void RefuseUnlock();
    Color unlockColor{1.0f};
    bool unlockColorKept = false;
    std::string listText;  // an inventory list's stored text, its buffer kept for the next coin
    static inline ShopManager* _instance = nullptr;
    static inline uint32_t _instanceId = 0;  // the id _instance was made with (ids are never reused)

    void LoadInventory();
    void LoadFlags(int category, const char* key);
    void LoadSelected(int category, const char* key);
    void ShowCoins();
    /// Unlocks a random locked item of the category: its number, or -1 when none is locked.
    int UnlockRandom(int category);
    /// A random locked item of the category by repeated draws; -1 when none is locked.
    int DrawLockedItem(int category) const;
};
