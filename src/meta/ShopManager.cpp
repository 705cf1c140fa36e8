#include "meta/ShopManager.h"

#include "engine/ui/Image.h"

#include <cassert>
#include <climits>
#include <string>

#include "core/BusSystem.h"
#include "core/IntList.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/GameManager.h"
#include "services/AdsManager.h"

namespace {
// A stored list longer than this is not a list the game wrote; the rest is not read.
constexpr size_t kMaxStoredFlags = 256;
// Indexed by category number; GetRandomLockedReward returns these as the name of the gift.
const char* const kRewardNames[ShopManager::kCategoryCount] = {"Needles", "Pattern", "Background"};
}  // namespace

// Only the shared instance clears the pointer; destroying a second manager leaves the first one
// reachable.
ShopManager::~ShopManager() {
    if (_instance == this) _instance = nullptr;
}

ShopManager* ShopManager::Instance() {
    Scene* scene = Scene::Current();
    assert(scene && "ShopManager::Instance needs a current scene");
    if (!scene) return _instance;
    // The cached pointer may outlive its scene, so it is used only while the scene confirms both
    // pointer and id. That is why the two are always updated together.
    if (_instance && scene->IsAlive(_instance, _instanceId)) return _instance;
    _instance = scene->FindObjectOfType<ShopManager>(true);
    if (!_instance) {
        SceneObject* object = scene->CreateObject("ShopManager");
        _instance = object->AddComponent<ShopManager>();
    }
    _instanceId = _instance->instanceId();
    return _instance;
}

// Lifecycle ---------------------------------------------------------------------------------------

namespace {
const std::string coinsKey = ShopManager::COINS;
// Entry c must be the key that LoadInventory reads for category c, or lists would come back under
// another category.
const std::string listKeys[] = {ShopManager::NEEDLES_INVENTORY, ShopManager::PATTERNS_INVENTORY,
                                ShopManager::BACKGROUND_INVENTORY};
const std::string selectedKeys[] = {ShopManager::SELECTED_NEEDLE, ShopManager::SELECTED_PATTERN,
                                    ShopManager::SELECTED_BACKGROUND};
}  // namespace

void ShopManager::Awake() {
    listText.reserve(2 * kMaxStoredFlags);  // a list is a flag per item: "1,0,0,1,…"
    // A living instance keeps its place; this one takes over only when there is none.
    if (!_instance || !scene()->IsAlive(_instance, _instanceId)) _instance = this;
    _instanceId = _instance->instanceId();
    if (shopItemPrefab) {
        shopItemPrefabObjectPool =
            std::make_unique<ObjectPool<ShopItemPrefab>>(shopItemPrefab, kCellPoolSize);
        shopItemPrefabObjectPool->InitSync();
        // Cell i of the grid is always the i-th copy (every rebuild returns all cells first).
        const auto& cells = shopItemPrefabObjectPool->GetObjects(false);
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i]->sceneObject()->name = "shopCell" + std::to_string(i);
    } else {
        LogError("ShopManager has no cell template (shopItemPrefab); the shop grid stays empty");
    }
    if (shopHolder) shopHolder->SetActive(false);
}

void ShopManager::OnEnable() {
    PreferenceStore& prefs = Prefs();
    coins = prefs.HasKey(COINS) ? prefs.GetInt(COINS) : 0;
    if (coins < 0) {
        // The game never spends below zero; a negative wallet was written by something else.
        LogWarning("The stored wallet (\"Coins\") holds " + std::to_string(coins) +
                   ", below zero; starting from 0");
        coins = 0;
    }
    ShowCoins();
    subs.Add(BusSystem::OnRewardedUnlockShop, this, &ShopManager::UnlockItemFree);
    LoadInventory();
}

// Returns the cells to the pool; ShowShopItems takes them out again when the grid is next built.
void ShopManager::OnDisable() {
    if (shopItemPrefabObjectPool) shopItemPrefabObjectPool->DisposeAll();
}

void ShopManager::LoadInventory() {
    LoadFlags(0, NEEDLES_INVENTORY);
    LoadFlags(1, PATTERNS_INVENTORY);
    LoadFlags(2, BACKGROUND_INVENTORY);
    LoadSelected(0, SELECTED_NEEDLE);
    LoadSelected(1, SELECTED_PATTERN);
    LoadSelected(2, SELECTED_BACKGROUND);
}

// Rebuilds one category's flags so that afterwards each is 0 or 1 and there is at least one per
// item. DrawLockedItem and the price depend on this. A stored list longer than the item list keeps
// its extra flags, up to the read limit, and they are saved again.
void ShopManager::LoadFlags(int category, const char* key) {
    PreferenceStore& prefs = Prefs();
    std::vector<int>& flags = Flags(category);
    // Enabling again reads the store again instead of adding to what is held.
    flags.clear();
    const int items = ItemCount(category);
    if (!prefs.HasKey(key)) {
        // With nothing stored, four items start as 1, 0, 0, 0.
        flags.assign(static_cast<size_t>(items), 0);
        if (!flags.empty()) flags[0] = 1;
        return;
    }
    const std::string stored = prefs.GetString(key);
    const IntListParse parse = ParseIntList(stored, kMaxStoredFlags);
    int odd = 0;
    for (const std::optional<int>& v : parse.values) {
        if (v && (*v == 0 || *v == 1)) {
            flags.push_back(*v);
        } else {
            // A bad entry still takes its place, since the position is the item number: values 1,
            // 2, 1 become 1, 0, 1. Skipping it would shift every later item.
            flags.push_back(0);
            ++odd;
        }
    }
    if (odd > 0)
        LogWarning(std::string("Stored ") + key + " \"" + stored + "\" has " + std::to_string(odd) +
                   " entries that are not 0 or 1; they are read as locked");
    if (parse.truncated)
        LogWarning(std::string("Stored ") + key + " has more than " + std::to_string(kMaxStoredFlags) +
                   " entries; only the first are read");
    // Items added to the game later start locked.
    while (static_cast<int>(flags.size()) < items) flags.push_back(0);
    // The first item of every category is the free default and always owned.
    if (items > 0 && flags[0] != 1) {
        LogWarning(std::string("Stored ") + key + " had its first item locked; it is unlocked again");
        flags[0] = 1;
    }
}

// With five items the valid numbers are 0 to 4, so a stored 5 falls back to 0. A category without
// items keeps the stored number, as there is nothing to check it against.
void ShopManager::LoadSelected(int category, const char* key) {
    PreferenceStore& prefs = Prefs();
    int& selected = Selected(category);
    selected = prefs.HasKey(key) ? prefs.GetInt(key) : 0;
    const int items = ItemCount(category);
    if (items > 0 && (selected < 0 || selected >= items)) {
        LogWarning(std::string("Stored ") + key + " = " + std::to_string(selected) +
                   " is not an item; item 0 is selected");
        selected = 0;
    }
}

// Categories --------------------------------------------------------------------------------------

int ShopManager::ItemCount(int category) const {
    // Ownership and prices count materials, whereas ShowShopItems makes cells for categories 0 and
    // 1 from the mesh lists. Both lists of a category must have the same length for grid and
    // counts to agree.
    switch (category) {
        case 0:
            return static_cast<int>(needleSkinsMaterials.size());
        case 1:
            return static_cast<int>(patternSkinsMaterials.size());
        case 2:
            return static_cast<int>(bgSkinMaterial.size());
        default:
            return 0;
    }
}

// Returns the member itself, so callers write through the reference. With asserts compiled out,
// any number other than 0 or 1 reaches the backgrounds, so the range must be checked before the
// call.
std::vector<int>& ShopManager::Flags(int category) {
    assert(category >= 0 && category < kCategoryCount);
    return category == 0 ? unlockedNeedles : category == 1 ? unlockedPatterns : unlockedBackgrounds;
}

const std::vector<int>& ShopManager::Flags(int category) const {
    // The cast is harmless because the other overload only picks a member and writes nothing.
    return const_cast<ShopManager*>(this)->Flags(category);
}

// Also hands out the member itself, so assigning to the result changes the selection.
int& ShopManager::Selected(int category) {
    assert(category >= 0 && category < kCategoryCount);
    return category == 0 ? selectedNeedle : category == 1 ? selectedPattern : selectedBackground;
}

int ShopManager::Selected(int category) const {
    return const_cast<ShopManager*>(this)->Selected(category);
}

// Unlike Flags, this accepts any numbers: an unknown category or item reads as locked.
bool ShopManager::IsUnlocked(int category, int item) const {
    if (category < 0 || category >= kCategoryCount) return false;
    const std::vector<int>& flags = Flags(category);
    return item >= 0 && item < static_cast<int>(flags.size()) && flags[static_cast<size_t>(item)] == 1;
}

// Flags beyond the item list are left out. With 8 items and 10 flags only the first 8 count,
// otherwise a category could look complete while an item is still locked.
int ShopManager::UnlockedCount(int category) const {
    const std::vector<int>& flags = Flags(category);
    const int items = std::min(ItemCount(category), static_cast<int>(flags.size()));
    int n = 0;
    for (int i = 0; i < items; ++i) n += flags[static_cast<size_t>(i)] == 1 ? 1 : 0;
    return n;
}

// The price depends on how many items are owned, not on which one is drawn. With only the free
// default owned the price is table[1], with three owned table[3]; from kMaxItems - 1 on, the last
// entry repeats.
int ShopManager::NextPrice(int category) const {
    const std::array<int, kMaxItems>& table = category == 0   ? needlePrice
                                              : category == 1 ? patternPrice
                                                              : backgroundPrice;
    const int n = std::clamp(UnlockedCount(category), 0, kMaxItems - 1);
    return table[static_cast<size_t>(n)];
}

bool ShopManager::HasLockedItem() const {
    for (int c = 0; c < kCategoryCount; ++c)
        if (UnlockedCount(c) < std::min(ItemCount(c), static_cast<int>(Flags(c).size()))) return true;
    return false;
}

// Picks a locked item without unlocking it, or returns -1 when the category is empty or fully
// owned.
int ShopManager::DrawLockedItem(int category) const {
    const std::vector<int>& flags = Flags(category);
    const int items = std::min(ItemCount(category), static_cast<int>(flags.size()));
    if (UnlockedCount(category) >= items) return -1;
    // Draws until a locked item comes up, which gives each locked item the same chance. The check
    // above guarantees that one exists, so the loop can end; without it a full category would loop
    // forever.
    for (;;) {
        const int item = Random::Range(0, items);
        if (flags[static_cast<size_t>(item)] == 0) return item;
    }
}

// The events carry no item, so the selection must be written before this is called.
void ShopManager::RaiseSelectionChanged(int category) {
    switch (category) {
        case 0:
            BusSystem::CallNeedlesMaterialUpdated();
            break;
        case 1:
            BusSystem::CallPatternMaterialUpdated();
            break;
        case 2:
            BusSystem::CallTableMaterialUpdated();
            break;
        default:
            break;
    }
}

// The shop screen ---------------------------------------------------------------------------------

void ShopManager::ShowCoins() {
    if (coinsText) coinsText->text = std::to_string(coins);
}

void ShopManager::OpenShop() {
    if (shopHolder) shopHolder->SetActive(true);
    GameManager::Instance()->isPaused = true;
    // Coins earned since the last visit.
    ShowCoins();
    ShowShopItems();
}

void ShopManager::CloseShop() {
    if (shopHolder) shopHolder->SetActive(false);
    GameManager::Instance()->isPaused = false;
}

void ShopManager::ChangeShopTab(int category) {
    if (category < 0 || category >= kCategoryCount) {
        assert(false && "ChangeShopTab takes a category 0..2");
        return;
    }
    // The tab already shown is not rebuilt.
    if (category == currentGrid) return;
    currentGrid = category;
    ShowShopItems();
}

void ShopManager::ShowShopItems() {
    for (int c = 0; c < static_cast<int>(tabImages.size()); ++c)
        if (tabImages[static_cast<size_t>(c)])
            tabImages[static_cast<size_t>(c)]->color = c == currentGrid ? tabSelectedColor : tabColor;

    if (shopItemPrefabObjectPool && itemsGridLayout) {
        // Cells of the previous tab must go back first, or they would stay in the grid beside the
        // new ones.
        shopItemPrefabObjectPool->DisposeAll();
        const int count = currentGrid == 0   ? static_cast<int>(needleSkinsMesh.size())
                          : currentGrid == 1 ? static_cast<int>(patternSkinsMesh.size())
                                             : static_cast<int>(bgSkinMaterial.size());
        for (int i = 0; i < count; ++i) {
            ShopItemPrefab* cell = shopItemPrefabObjectPool->Instantiate(itemsGridLayout->transform());
            cell->Init(currentGrid, i);
        }
        // Runs after the loop so that all cells are placed in one pass.
        itemsGridLayout->LayoutChildren();
    }

    const int n = UnlockedCount(currentGrid);
    // Uses the same limit as UnlockItem, so the controls disappear exactly when that method finds
    // nothing left in this category.
    const bool complete = n >= std::min(ItemCount(currentGrid), static_cast<int>(Flags(currentGrid).size()));
    if (unlockButton) unlockButton->SetActive(!complete);
    if (rewardedUnlockButton) rewardedUnlockButton->SetActive(!complete);
    if (!complete && unlockButtonText) unlockButtonText->text = std::to_string(NextPrice(currentGrid));
    ShowUnlockAffordable();
}

void ShopManager::ShowUnlockAffordable() {
    // A price the wallet cannot pay shows the control faded (a tap on it still buys nothing, as
    // before); it takes its colour back as soon as the coins are there.
    if (!unlockButton) return;
    Image* face = unlockButton->GetComponent<Image>();
    if (!face) return;
    // The original colour is kept once, before any fading. Fading the current colour each time
    // would add up: an alpha of 1 would go to 0.45 and then to about 0.2, and the full colour
    // would be lost.
    if (!unlockColorKept) {
        unlockColor = face->color;
        unlockColorKept = true;
    }
    // A wallet that equals the price is enough, matching the test in UnlockItem.
    const bool affordable = coins >= NextPrice(currentGrid);
    face->color =
        affordable ? unlockColor : Color(unlockColor.r, unlockColor.g, unlockColor.b, unlockColor.a * 0.45f);
}

void ShopManager::RefuseUnlock() {
    // A short shake that ends where it began; a tap during it changes nothing.
    Transform* control = unlockButton ? unlockButton->transform() : nullptr;
    if (!control || !scene()) return;
    TweenManager& tweens = scene()->tweens();
    // A second shake would start from the shifted position and leave the control out of place.
    if (tweens.CountOnTarget(control) > 0) return;
    // Six legs of 0.05 seconds make three trips out and back in 0.3 seconds. The loop count must
    // stay even, since an odd one would end 14 units to the side.
    tweens.LocalMoveAxis(control, 0, control->localPosition().x + 14.0f, 0.05f).SetLoops(6, LoopType::Yoyo);
}

// Changes only the flag and returns the item, or -1 when none is locked; redrawing and saving are
// left to the caller.
int ShopManager::UnlockRandom(int category) {
    const int item = DrawLockedItem(category);
    if (item >= 0) Flags(category)[static_cast<size_t>(item)] = 1;
    return item;
}

void ShopManager::UnlockItem(bool isFree) {
    // Read before the unlock, because one more owned item moves NextPrice to the next entry.
    const int price = NextPrice(currentGrid);
    const int items = std::min(ItemCount(currentGrid), static_cast<int>(Flags(currentGrid).size()));
    if (UnlockedCount(currentGrid) >= items) {
        // Nothing left to buy here. A purchase is not possible (the control is hidden); a paid-out
        // video still unlocks something, from the first category that has a locked item.
        if (!isFree) return;
        for (int c = 0; c < kCategoryCount; ++c) {
            // With category 1 shown and complete, this tries 0 and then 2, stopping at the first
            // unlock. The redraw still shows the current tab.
            if (c != currentGrid && UnlockRandom(c) >= 0) {
                ShowShopItems();
                SaveInventory();
                return;
            }
        }
        LogInfo("Rewarded shop unlock: every item is unlocked already");
        return;
    }
    if (coins < price && !isFree) {
        // The rules stay: nothing is bought. The tap is answered, though.
        RefuseUnlock();
        return;
    }
    if (!isFree) {
        // Paid before the redraw, so that ShowShopItems compares the reduced wallet with the next
        // price. The item is certain to follow, because the check above found a locked one.
        coins -= price;
        ShowCoins();
        // The top-bar counter shows the wallet after every change, not only when a coin lands.
        BusSystem::CallUpdateCoinUI();
    }
    const int item = UnlockRandom(currentGrid);
    ShowShopItems();
    // One save after both changes stores the payment and the item together.
    SaveInventory();
    // Reports the price that was paid, not the next one; free unlocks raise no purchase event.
    if (!isFree) BusSystem::CallShopPurchase({currentGrid, item, price});
}

void ShopManager::UnlockItemRewarded() {
    // The reward arrives as OnRewardedUnlockShop (UnlockItemFree).
    AdsManager::Instance()->ShowRewardedVideo(GameManager::RewardedPlacement::Shop);
}

void ShopManager::UnlockItemFree() {
    UnlockItem(true);
}

void ShopManager::AddCoins(int _coins) {
    // The wallet saturates instead of wrapping around.
    if (_coins > 0 && coins > INT_MAX - _coins)
        coins = INT_MAX;
    else if (_coins < 0 && coins < INT_MIN - _coins)
        coins = INT_MIN;
    else
        coins += _coins;
    // Coins land many times a second: handed to the writer without waiting for the disk. What a
    // purchase, unlock or level end saves goes through SaveInventory and waits for its write.
    WriteInventory();
    Prefs().SaveSoon();
    // Coins still flying when the shop was opened land while it is open: its counter and the
    // unlock's price follow the wallet.
    if (shopHolder && shopHolder->activeSelf()) {
        ShowCoins();
        ShowUnlockAffordable();
    }
}

// Gives one locked item and selects it at once. An empty name with a null icon tells the caller
// that nothing was left to give.
std::pair<std::string, TexturePtr> ShopManager::GetRandomLockedReward() {
    struct Candidate {
        int category;
        int item;
    };
    std::vector<Candidate> candidates;
    for (int c = 0; c < kCategoryCount; ++c) {
        // One candidate per category makes the categories equally likely, however many items each
        // has locked. With 1 needle and 9 patterns locked, the needle comes up half the time and
        // each pattern once in 18.
        const int item = DrawLockedItem(c);
        if (item >= 0) candidates.push_back({c, item});
    }
    if (candidates.empty()) {
        LogInfo("Gift reward: every item is unlocked already; nothing is given");
        return {std::string(), nullptr};
    }
    const Candidate chosen =
        candidates[static_cast<size_t>(Random::Range(0, static_cast<int>(candidates.size())))];
    // Flag and selection are both set before the event and the save, so listeners and the store
    // see an owned, selected item.
    Flags(chosen.category)[static_cast<size_t>(chosen.item)] = 1;
    Selected(chosen.category) = chosen.item;
    RaiseSelectionChanged(chosen.category);
    SaveInventory();
    TexturePtr icon = shopItemPrefab ? shopItemPrefab->Icon(chosen.category, chosen.item) : nullptr;
    return {kRewardNames[chosen.category], icon};
}

// Writes the values and then saves the store at once, whereas AddCoins leaves the saving to
// SaveSoon.
void ShopManager::SaveInventory() {
    WriteInventory();
    Prefs().Save();
}

void ShopManager::WriteInventory() {
    // Every coin's landing comes here: the keys are made before the game starts and the lists are
    // written into a kept buffer, so that a landing allocates nothing.
    PreferenceStore& prefs = Prefs();
    prefs.SetInt(coinsKey, coins);
    for (int c = 0; c < kCategoryCount; ++c) {
        // The buffer is reused for each category, so its text must be handed to the store before
        // the next turn of the loop.
        JoinIntListInto(Flags(c), listText);
        prefs.SetString(listKeys[c], listText);
    }
    for (int c = 0; c < kCategoryCount; ++c) prefs.SetInt(selectedKeys[c], Selected(c));
}

// Enough after a new selection, where only the look of the cells changes; a change of tab or price
// needs ShowShopItems.
void ShopManager::ResetItems() {
    if (!shopItemPrefabObjectPool) return;
    for (ShopItemPrefab* cell : shopItemPrefabObjectPool->GetObjects(true)) cell->Refresh();
}
