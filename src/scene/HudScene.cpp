// The level HUD and the end screens: the UIManager and everything it shows, laid out for the
// portrait reference screen (1080 x 1920, y up from the bottom-left).
//
// Canvases: the HUD (10) under the end screens (20) under the flying coins (25); the shop screen
// (30) covers them all.
#include "scene/HudScene.h"
#include "scene/InterfaceBlocks.h"

#include <algorithm>
#include <memory>
#include <string>

#include "board/RemoveTool.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/TouchGuard.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/FitInScreen.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "flow/GameManager.h"
#include "scene/IconAssets.h"
#include "scene/NeedlesScene.h"
#include "scene/Primitives.h"
#include "ui/Coin.h"
#include "ui/ItemRequest.h"
#include "ui/SymbolStrip.h"
#include "ui/UIManager.h"

namespace {

// Building blocks ---------------------------------------------------------------------------------

// An element whose pivot is its centre, `centre` away from the anchor point.
UIRect* CenteredRect(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 centre,
                     Vector2 size) {
    UIRect* rect = UIRect::Create(scene, name, parent);
    rect->SetAnchors(anchor, anchor);
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta(size);
    rect->SetAnchoredPosition(centre);
    return rect;
}

// A horizontal bar: a rounded track with a filled image inside it; returns the fill.
Image* Bar(Scene& scene, const std::string& name, const std::string& fillName, UIRect* parent, Vector2 anchor,
           Vector2 pos, Vector2 size, Color track, Color fill) {
    UIRect* holder = PlaceRect(scene, name, parent, anchor, pos, size);
    AddImage(holder, track, size.y * 0.5f)->raycastTarget = false;
    UIRect* fillRect = UIRect::Create(scene, fillName, holder);
    const float inset = std::max(4.0f, size.y * 0.12f);
    fillRect->Stretch(inset, inset, inset, inset);
    Image* image = AddImage(fillRect, fill, (size.y - 2.0f * inset) * 0.5f);
    image->fillMethod = Image::FillMethod::Horizontal;
    image->fillOrigin = 0;
    image->fillAmount = 0.0f;
    image->raycastTarget = false;
    return image;
}

// Animations of the end screens --------------------------------------------------------------------

float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The unlock section: "UnlockItem Idle" rests; "UnlockItem" (after a whole customer) brings the
// plate and caption back with a pop.
AnimatorControllerPtr UnlockItemController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "UnlockItem";
    AnimationClip idle;
    idle.name = "UnlockItem Idle";
    idle.length = 1.0f;
    idle.loop = true;
    idle.sample = [](SceneObject& target, float) { target.transform()->SetLocalScale(Vector3(1.0f)); };
    AnimationClip unlock;
    unlock.name = "UnlockItem";
    unlock.length = 0.7f;
    unlock.sample = [](SceneObject& target, float t) {
        constexpr float kAppear = 0.2f;
        if (t < kAppear) return;
        if (Image* image = target.GetComponent<Image>()) image->SetEnabled(true);
        if (SceneObject* caption = target.FindChild("endItemText")) caption->SetActive(true);
        const float pop = Smooth((t - kAppear) / 0.5f);
        const float scale = 0.8f + 0.2f * pop + 0.08f * std::sin(pop * 3.14159265f);
        target.transform()->SetLocalScale(Vector3(scale, scale, 1.0f));
    };
    controller->states = {idle, unlock};
    controller->defaultState = "UnlockItem Idle";
    return controller;
}

// The won item: "OpenBox" grows it out of the box.
AnimatorControllerPtr GiftBoxController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "GiftBox";
    AnimationClip idle;
    idle.name = "Idle";
    idle.length = 1.0f;
    idle.loop = true;
    AnimationClip open;
    open.name = "OpenBox";
    open.length = 0.6f;
    open.sample = [](SceneObject& target, float t) {
        const float p = Smooth(t / 0.6f);
        const float scale = 0.3f + 0.7f * p + 0.15f * std::sin(p * 3.14159265f);
        target.transform()->SetLocalScale(Vector3(scale, scale, 1.0f));
    };
    controller->states = {idle, open};
    controller->defaultState = "Idle";
    return controller;
}

// The HUD ---------------------------------------------------------------------------------------

void BuildTopBar(Scene& scene, UIRect* root, UIManager& ui) {
    // Wide enough for a wallet of six digits: a round of the campaign with every video watched
    // leaves about 80,000 coins.
    UIRect* coins = CenteredRect(scene, "topBarCoinsHolder", root, {1.0f, 1.0f}, {-240, -95}, {400, 110});
    AddImage(coins, kPanel, 55.0f);
    AddPicture(PlaceRect(scene, "topBarCoinIcon", coins, {0.0f, 0.5f}, {14, 0}, {84, 84}),
               IconAssets::CoinSprite());
    ui.topBarCoinsHolder = coins;
    ui.topBarCoinsText =
        MakeLabel(scene, "topBarCoinsText", coins, {0.0f, 0.5f}, {110, 0}, {270, 90}, "0", 72, kInk);
    ui.topBarCoinsText->alignment = Text::Alignment::MiddleLeft;

    Button* settings =
        MakeRoundButton(scene, "settingsButton", root, {0.0f, 1.0f}, {40, -40}, {130, 130}, kLavender);
    AddPicture(PlaceRect(scene, "settingsIcon", RectOf(settings), {0.5f, 0.5f}, {0, 0}, {76, 76}),
               IconAssets::MenuSprite());
    // The settings panel shows itself from its own binding; the game pauses here.
    settings->onClick.AddCall(&ui, &UIManager::OpenSettings);

    Button* restart = MakeRoundButton(scene, "restartButton", root, {1.0f, 1.0f}, {-40, -170}, {220, 150},
                                      kSky, "Retry", 72);
    restart->onClick.AddCall(&ui, &UIManager::LevelRestart);
    ui.restartButton = restart->sceneObject();
}

void BuildRequestBar(Scene& scene, UIRect* root, UIRect* templates, UIManager& ui) {
    // Between the Shop button and Retry, so the item below has the middle of the screen: seven
    // icons fit between them.
    UIRect* bar = PlaceRect(scene, "itemRequestContainer", root, {0.5f, 1.0f}, {-17, -195}, {590, 130});
    auto* layout = bar->sceneObject()->AddComponent<GridLayout>();
    layout->cellSize = {78, 78};
    layout->spacing = {6, 6};
    layout->columns = 7;
    layout->childAlignment = GridLayout::Alignment::MiddleCenter;
    ui.itemRequestContainer = bar->sceneObject();
    ui.itemIcons = IconAssets::ItemIcons();

    // One request icon: a border plate, the plate, the item's icon.
    UIRect* icon = UIRect::Create(scene, "itemRequest", templates);
    icon->SetSize({78, 78});
    auto* request = icon->sceneObject()->AddComponent<ItemRequest>();
    request->itemBorder = AddImage(icon, Color(1.0f), 24.0f);
    request->itemBorder->raycastTarget = false;
    request->bgImage = AddImage(InsetRect(scene, "itemRequestBg", icon, 6), Color(1.0f), 19.0f);
    request->bgImage->raycastTarget = false;
    request->itemIcon = AddPicture(InsetRect(scene, "itemRequestIcon", icon, 12), nullptr);
    request->selectedColor = kMint;
    request->newColor = kPanel;
    // Colour assist: a badge per yarn along the icon's foot, overlapping its edge.
    request->symbolStrip = BuildSymbolStrip(scene, icon, "itemRequestSymbols", {0, 4}, 30.0f);
    ui.itemRequestToSpawn = icon->sceneObject();
}

void BuildLevelIndicators(Scene& scene, UIRect* root, UIManager& ui) {
    // Streak bar: correct stitches in a row; full, it starts the gold rush. Its label says so.
    ui.progressBar =
        Bar(scene, "pBHolder", "progressBar", root, {0.5f, 1.0f}, {140, -380}, {700, 64}, kTrack, kGold);
    ui.pBHolder = root->sceneObject()->FindChild("pBHolder");
    UIRect* streakBar = ui.pBHolder->GetComponent<UIRect>();
    // On a plate of its own: the table behind it takes every colour.
    UIRect* streakPlate = PlaceRect(scene, "streakLabel", streakBar, {0.0f, 0.5f}, {-314, 0}, {300, 80});
    AddImage(streakPlate, kPanel, 40.0f)->raycastTarget = false;
    AddText(streakPlate, "STREAK", 72, kInk);
    AddPicture(PlaceRect(scene, "streakGoal", streakBar, {1.0f, 0.5f}, {-6, 0}, {52, 52}),
               IconAssets::CoinSprite());

    // Item result.
    // Over the streak row (hidden by then), above the item it scores.
    UIRect* result = PlaceRect(scene, "resultHolder", root, {0.5f, 1.0f}, {0, -350}, {660, 120});
    AddImage(result, kPanel, 65.0f)->raycastTarget = false;
    UIRect* percentage = UIRect::Create(scene, "finalPercentageText", result);
    percentage->Stretch(10, 0, 10, 0);
    ui.finalPercentageText = AddText(percentage, "0%", 80, kInk);

    // Gold rush.
    // The two power-up badges side by side under the streak bar, above the item.
    UIRect* rush = PlaceRect(scene, "coinBonusObject", root, {0.5f, 1.0f}, {-235, -462}, {540, 96});
    AddImage(rush, kGold, 48.0f)->raycastTarget = false;
    AddPicture(PlaceRect(scene, "coinBonusIcon", rush, {0.0f, 0.5f}, {14, 0}, {60, 60}),
               IconAssets::CoinSprite());
    MakeLabel(scene, "coinBonusLabel", rush, {1.0f, 0.5f}, {-16, 0}, {440, 80}, "GOLD RUSH!", 72, kLabelInk);
    ui.coinBonusObject = rush->sceneObject();
    rush->sceneObject()->SetActive(false);

    // Auto power-up.
    UIRect* autoBonus = PlaceRect(scene, "autoBonusObject", root, {0.5f, 1.0f}, {275, -462}, {460, 96});
    AddImage(autoBonus, kMint, 48.0f)->raycastTarget = false;
    MakeLabel(scene, "autoBonusLabel", autoBonus, {0.5f, 1.0f}, {0, 0}, {440, 72}, "AUTO KNIT!", 72,
              kLabelInk);
    ui.autoBonusProgressBar = Bar(scene, "autoBonusBar", "autoBonusProgressBar", autoBonus, {0.5f, 0.0f},
                                  {0, 8}, {380, 18}, Color(1.0f, 1.0f, 1.0f, 0.45f), Color(1.0f));
    ui.autoBonusObject = autoBonus->sceneObject();
    autoBonus->sceneObject()->SetActive(false);

    // The bonus level's banner (the request bar's place is free then).
    // Right of the Shop button, out to the right edge: there is no Retry in a bonus level.
    UIRect* bonus = PlaceRect(scene, "bonusUIStuff", root, {0.5f, 1.0f}, {100, -180}, {800, 180});
    AddImage(bonus, kGold, 50.0f)->raycastTarget = false;
    MakeLabel(scene, "bonusTitle", bonus, {0.5f, 1.0f}, {0, -12}, {780, 80}, "BONUS LEVEL", 72, kLabelInk);
    MakeLabel(scene, "bonusSubtitle", bonus, {0.5f, 0.0f}, {0, 14}, {780, 72}, "Every stitch pays a coin", 72,
              kLabelInk, false);
    ui.bonusUIStuff = bonus->sceneObject();
    bonus->sceneObject()->SetActive(false);
}

void BuildMenuButtons(Scene& scene, UIRect* root, UIManager& ui) {
    Button* start =
        MakeRoundButton(scene, "startButton", root, {0.5f, 0.0f}, {0, 600}, {620, 190}, kCoral, "START", 88);
    start->onClick.AddCall(&ui, &UIManager::StartLevel);
    ui.startButton = start->sceneObject();
    // The menu opens when the customer has told the request.
    start->sceneObject()->SetActive(false);

    Button* challenge = MakeRoundButton(scene, "challengeButton", root, {0.5f, 0.0f}, {0, 400}, {460, 150},
                                        kLavender, "Challenges", 72);
    // The challenge list opens from its own binding (the challenge panel's part adds it).
    ui.challengeButton = challenge->sceneObject();
    challenge->sceneObject()->SetActive(false);
    UIRect* badge = PlaceRect(scene, "challengeNewImg", RectOf(challenge), {1.0f, 1.0f}, {50, 40}, {190, 88});
    AddImage(badge, kCoral, 44.0f)->raycastTarget = false;
    MakeLabel(scene, "challengeNewLabel", badge, {0.5f, 0.5f}, {0, 0}, {176, 80}, "NEW", 72, kLabelInk);
    ui.challengeNewImg = badge->sceneObject();
    badge->sceneObject()->SetActive(false);

    // Over the yarn balls (no knitting until the restart), below the item it asks to redo; its
    // caption says what passes.
    Button* force = MakeRoundButton(scene, "restartForceButton", root, {0.5f, 0.0f}, {0, 175}, {620, 170},
                                    kCoral, "TRY AGAIN", 72);
    UIRect* need = PlaceRect(scene, "restartForceNeed", RectOf(force), {0.5f, 1.0f}, {-40, 90}, {690, 80});
    AddImage(need, kPanel, 40.0f)->raycastTarget = false;
    MakeLabel(scene, "restartForceNeedLabel", need, {0.5f, 0.5f}, {0, 0}, {670, 76}, "60% Match needed", 72,
              kInk);
    force->onClick.AddCall(&ui, &UIManager::LevelRestart);
    ui.restartForceButton = force->sceneObject();
    force->sceneObject()->SetActive(false);

    // First-play hint over the yarn balls.
    // Above the balls, left of the unpick button; one line.
    // Two lines; dark enough that the white reads whatever the table shows through.
    UIRect* hand = PlaceRect(scene, "tutorialHand", root, {0.5f, 0.0f}, {-95, 345}, {770, 170});
    AddImage(hand, Color(kInk.r, kInk.g, kInk.b, 0.9f), 60.0f)->raycastTarget = false;
    UIRect* tap = PlaceRect(scene, "tutorialTap", hand, {0.0f, 0.5f}, {16, 0}, {110, 110});
    AddPicture(tap, IconAssets::TapSprite());
    MakeLabel(scene, "tutorialLabel", hand, {1.0f, 0.5f}, {-16, 0}, {620, 150}, "Hold a yarn ball to knit",
              72, Color(1.0f));
    ui.tutorialHand = hand->sceneObject();
    hand->sceneObject()->SetActive(false);
    scene.tweens()
        .Scale(tap->transform(), 0.8f, 0.6f)
        .SetFrom(Vector3(1.0f))
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
}

// The unpick tool belongs to customer levels: shown when one starts, hidden when its customer is
// done, so no menu and no bonus or challenge level shows it.
SceneObject* FindOrBuildUndoButton(Scene& scene, UIRect* root) {
    if (SceneObject* existing = scene.Find("undoButton")) {
        existing->SetActive(false);
        return existing;
    }
    Button* undo = MakeRoundButton(scene, "undoButton", root, {1.0f, 0.0f}, {-40, 350}, {160, 160}, kPanel);
    BuildUndoFace(scene, RectOf(undo), kPanel, kInk);
    auto* tool = undo->sceneObject()->AddComponent<RemoveTool>();
    undo->onPress.AddCall(tool, &RemoveTool::OnClick);
    undo->onRelease.AddCall(tool, &RemoveTool::OnRelease);
    undo->sceneObject()->SetActive(false);
    return undo->sceneObject();
}

// End screens -------------------------------------------------------------------------------------

// The end-of-customer screen leaves the middle of the screen to the finished items: the average in
// a card at the top, beside the Shop button, the two claims in one row above the banner.
void BuildEndOfCustomer(Scene& scene, UIRect* root, UIManager& ui) {
    UIRect* skip = UIRect::Create(scene, "skipUI", root);
    skip->Stretch();
    ui.skipUI = skip->sceneObject();

    UIRect* summary = PlaceRect(scene, "skipPanel", skip, {0.5f, 1.0f}, {85, -190}, {750, 360});
    AddImage(summary, kPanel, 50.0f);
    // The top of the card is left to the win ribbon; the comparison takes two lines.
    MakeLabel(scene, "skipTitle", summary, {0.5f, 1.0f}, {0, -46}, {700, 72}, "Average match", 72, kInk);
    ui.finalTotalPercentage = MakeLabel(scene, "finalTotalPercentage", summary, {0.5f, 1.0f}, {0, -118},
                                        {700, 84}, "0%", 80, kTitleCoral);
    ui.finalTotalWorldPercentage =
        MakeLabel(scene, "finalTotalWorldPercentage", summary, {0.5f, 0.0f}, {0, 8}, {720, 148},
                  "Better than 0% of the players!", 72, kInk, false);

    // The claim area; coins fly from its centre.
    UIRect* holder = CenteredRect(scene, "coinHolder", skip, {0.5f, 0.0f}, {0, 260}, {1040, 200});
    ui.coinHolder = holder->sceneObject();

    Button* rewarded =
        MakeRoundButton(scene, "claimRewardedButton", holder, {0.0f, 0.5f}, {0, 0}, {530, 190}, kMint);
    UIRect* rewardedRect = RectOf(rewarded);
    AddPicture(PlaceRect(scene, "claimRewardedCoin", rewardedRect, {0.0f, 0.5f}, {30, 0}, {96, 96}),
               IconAssets::CoinSprite());
    ui.rewardedCoinText = MakeLabel(scene, "rewardedCoinText", rewardedRect, {0.0f, 0.5f}, {136, 0},
                                    {136, 130}, "600", 72, kLabelInk);
    ui.rewardedCoinText->alignment = Text::Alignment::MiddleLeft;
    UIRect* tag = PlaceRect(scene, "claimRewardedTag", rewardedRect, {1.0f, 0.5f}, {-20, 0}, {236, 110});
    AddImage(tag, kGold, 50.0f)->raycastTarget = false;
    MakeLabel(scene, "claimRewardedTagLabel", tag, {0.5f, 0.5f}, {0, 0}, {224, 100}, "x3 AD", 72, kLabelInk);
    rewarded->onClick.AddCall(&ui, &UIManager::RequestRewarded);

    Button* claim =
        MakeRoundButton(scene, "claimButton", holder, {1.0f, 0.5f}, {0, 0}, {480, 160}, Color(1.0f));
    UIRect* claimRect = RectOf(claim);
    AddPicture(PlaceRect(scene, "claimCoin", claimRect, {0.0f, 0.5f}, {24, 0}, {72, 72}),
               IconAssets::CoinSprite());
    ui.coinText =
        MakeLabel(scene, "coinText", claimRect, {0.0f, 0.5f}, {104, 0}, {136, 110}, "200", 72, kInk);
    ui.coinText->alignment = Text::Alignment::MiddleLeft;
    MakeLabel(scene, "claimLabel", claimRect, {1.0f, 0.5f}, {-20, 0}, {210, 110}, "Claim", 72, kInk);
    claim->onClick.AddCall(&ui, &UIManager::ClaimNormal);

    skip->sceneObject()->SetActive(false);
}

// A ribbon pinned to the top of the average's card, with a few confetti around it: shown by the game
// manager when a customer's whole wish list is knitted (the win) or, for the lose case, never in
// this game, but built so the game manager has both.
SceneObject* BuildResultRibbon(Scene& scene, UIRect* root, const std::string& name, const std::string& text,
                               Color color) {
    UIRect* ribbon = PlaceRect(scene, name, root, {0.5f, 1.0f}, {85, -150}, {520, 84});
    AddImage(ribbon, color, 20.0f)->raycastTarget = false;
    MakeLabel(scene, name + "Label", ribbon, {0.5f, 0.5f}, {0, 0}, {500, 80}, text, 72, kLabelInk);
    const Color confetti[] = {kGold, kSky, kMint, kLavender, kCoral, kGold};
    const Vector2 places[] = {{-290, 30}, {-332, 0}, {-280, -24}, {290, 32}, {335, 2}, {282, -24}};
    for (int i = 0; i < 6; ++i) {
        UIRect* bit = CenteredRect(scene, name + "Confetti" + std::to_string(i), ribbon, {0.5f, 0.5f},
                                   places[i], {22, 34});
        bit->transform()->SetLocalEulerAngles(Vector3(0.0f, 0.0f, 35.0f * static_cast<float>(i) - 60.0f));
        AddImage(bit, confetti[i], 6.0f)->raycastTarget = false;
    }
    ribbon->sceneObject()->SetActive(false);
    return ribbon->sceneObject();
}

void BuildResultDecorations(Scene& scene, UIRect* root) {
    GameManager* game = GameManager::Instance();
    SceneObject* win = BuildResultRibbon(scene, root, "endGameWinContainer", "WELL DONE!", kCoral);
    SceneObject* lose = BuildResultRibbon(scene, root, "endGameLoseContainer", "TRY AGAIN!", kGrey);
    if (!game) return;
    game->endGameWinContainer = win;
    game->endGameLoseContainer = lose;
}

void BuildEndOfItem(Scene& scene, UIRect* root, UIManager& ui) {
    UIRect* panel = MakeBackdrop(scene, "endClientPanel", root);
    // It follows the end-of-customer screen, whose claim buttons were where CONTINUE comes.
    panel->sceneObject()->AddComponent<TouchGuard>();
    ui.endClientPanel = panel->sceneObject();
    UIRect* card = MakeCard(scene, "endCard", panel, {0, -40}, {900, 1200});
    // The item's result stays in sight above it.
    card->sceneObject()->GetComponent<FitInScreen>()->keepBelow =
        ui.finalPercentageText->sceneObject()->parent()->GetComponent<UIRect>();

    // A gold rim hugging the unlock section (same shape, a little larger), not a blob behind it.
    UIRect* glow = PlaceRect(scene, "endItemBonusBG", card, {0.5f, 1.0f}, {0, -44}, {792, 572});
    AddImage(glow, Color(kGold.r, kGold.g, kGold.b, 0.6f), 66.0f)->raycastTarget = false;
    ui.endItemBonusBG = glow->sceneObject();
    glow->sceneObject()->SetActive(false);

    UIRect* section = PlaceRect(scene, "endItemPanel", card, {0.5f, 1.0f}, {0, -60}, {760, 540});
    ui.endItemPanel = AddImage(section, Color(1.0f), 50.0f);
    ui.endItemPanel->raycastTarget = false;
    auto* animator = section->sceneObject()->AddComponent<Animator>();
    animator->controller = UnlockItemController();
    ui.unlockItemAnimator = animator;
    ui.completedText =
        MakeLabel(scene, "endItemText", section, {0.5f, 1.0f}, {0, -30}, {720, 90}, "Unlock next:", 72, kInk);
    ui.endItemText = ui.completedText->sceneObject();
    UIRect* plate = PlaceRect(scene, "nextItemUnlockBg", section, {0.5f, 0.0f}, {0, 40}, {360, 360});
    ui.nextItemUnlockBg = AddPicture(plate, nullptr);
    ui.nextItemUnlockIcon = AddPicture(InsetRect(scene, "nextItemUnlockIcon", plate, 44), nullptr);
    ui.nextItemUnlockIcon->fillMethod = Image::FillMethod::Vertical;
    ui.nextItemUnlockIcon->fillOrigin = 0;
    ui.nextItemUnlockIcon->fillAmount = 0.0f;
    ui.nextLitemUnlockBgSpriteList = IconAssets::NextUnlockPlates();
    ui.nextLitemUnlockIconSpriteList = IconAssets::NextUnlockIcons();

    UIRect* gift = PlaceRect(scene, "giftSection", card, {0.5f, 1.0f}, {0, -650}, {760, 240});
    AddPicture(PlaceRect(scene, "giftIcon", gift, {0.0f, 0.5f}, {10, 0}, {200, 200}),
               IconAssets::GiftBoxSprite());
    Text* giftLabel =
        MakeLabel(scene, "giftLabel", gift, {0.0f, 1.0f}, {240, -26}, {500, 72}, "Gift box", 72, kInk);
    giftLabel->alignment = Text::Alignment::MiddleLeft;
    ui.boxProgressImage = Bar(scene, "boxProgressBar", "boxProgressImage", gift, {0.0f, 0.0f}, {240, 50},
                              {500, 76}, kTrack, kCoral);
    UIRect* track = ui.boxProgressImage->sceneObject()->parent()->GetComponent<UIRect>();
    UIRect* boxText = UIRect::Create(scene, "boxProgressText", track);
    boxText->Stretch();
    ui.boxProgressText = AddText(boxText, "0%", 72, kLabelInk);

    Button* next = MakeRoundButton(scene, "continueButton", card, {0.5f, 0.0f}, {0, 60}, {620, 180}, kMint,
                                   "CONTINUE", 72);
    next->onClick.AddCall(&ui, &UIManager::ContinueNewClient);
    ui.continueButton = next->sceneObject();

    panel->sceneObject()->SetActive(false);
}

void BuildGiftBox(Scene& scene, UIRect* root, UIManager& ui) {
    UIRect* panel = MakeBackdrop(scene, "boxPanel", root);
    // It opens over the end-of-item panel while a finger may be on its way to CONTINUE.
    panel->sceneObject()->AddComponent<TouchGuard>();
    ui.boxPanel = panel->sceneObject();
    // The card stands above the end-of-item panel's CONTINUE: where that finger lands there is only
    // the dimmed backdrop, which takes the tap and does nothing.
    UIRect* card = MakeCard(scene, "boxCard", panel, {0, 230}, {860, 1060});
    // On a screen too short for both it keeps above CONTINUE, a fingertip away, and shrinks.
    auto* fit = card->sceneObject()->GetComponent<FitInScreen>();
    fit->keepAbove = RectOf(ui.continueButton->GetComponent<Button>());
    fit->gap = 40.0f;
    MakeLabel(scene, "boxTitle", card, {0.5f, 1.0f}, {0, -40}, {760, 100}, "Gift box!", 84, kTitleCoral);

    UIRect* icon = PlaceRect(scene, "boxGiftIcon", card, {0.5f, 1.0f}, {0, -150}, {380, 380});
    ui.boxGiftIcon = AddPicture(icon, IconAssets::GiftBoxSprite());
    auto* animator = icon->sceneObject()->AddComponent<Animator>();
    animator->controller = GiftBoxController();
    ui.boxGiftAnimator = animator;
    ui.boxGiftNameText = MakeLabel(scene, "boxGiftNameText", card, {0.5f, 1.0f}, {0, -545}, {780, 90},
                                   "What's inside?", 72, kInk);

    Button* open =
        MakeRoundButton(scene, "requestBoxGiftButton", card, {0.5f, 0.0f}, {0, 200}, {620, 170}, kMint);
    MakeLabel(scene, "requestBoxGiftLabel", RectOf(open), {0.0f, 0.5f}, {40, 0}, {330, 150}, "OPEN", 76,
              kLabelInk);
    UIRect* tag = PlaceRect(scene, "requestBoxGiftTag", RectOf(open), {1.0f, 0.5f}, {-30, 0}, {180, 110});
    AddImage(tag, kGold, 50.0f)->raycastTarget = false;
    MakeLabel(scene, "requestBoxGiftTagLabel", tag, {0.5f, 0.5f}, {0, 0}, {170, 100}, "AD", 72, kLabelInk);
    open->onClick.AddCall(&ui, &UIManager::RequestRewardedBox);
    ui.requestBoxGiftButton = open->sceneObject();

    Button* lose =
        MakeRoundButton(scene, "loseItButton", card, {0.5f, 0.0f}, {0, 50}, {400, 110}, kGrey, "Lose it", 72);
    lose->onClick.AddCall(&ui, &UIManager::LoseGiftBox);
    ui.loseItButton = lose->sceneObject();

    Button* equip =
        MakeRoundButton(scene, "equipButton", card, {0.5f, 0.0f}, {0, 200}, {620, 170}, kCoral, "EQUIP", 76);
    equip->onClick.AddCall(&ui, &UIManager::EquipAndContinue);
    ui.equipButton = equip->sceneObject();
    equip->sceneObject()->SetActive(false);

    panel->sceneObject()->SetActive(false);
}

void BuildBonusEnd(Scene& scene, UIRect* root, UIManager& ui) {
    UIRect* panel = MakeBackdrop(scene, "bonusEndPanel", root);
    ui.bonusEndPanel = panel->sceneObject();
    UIRect* card = MakeCard(scene, "bonusEndCard", panel, {0, 0}, {860, 820});
    MakeLabel(scene, "bonusEndTitle", card, {0.5f, 1.0f}, {0, -50}, {760, 110}, "Well done!", 84,
              kTitleCoral);
    UIRect* row = PlaceRect(scene, "bonusEndCoins", card, {0.5f, 1.0f}, {0, -210}, {600, 170});
    AddPicture(PlaceRect(scene, "bonusEndCoin", row, {0.0f, 0.5f}, {30, 0}, {140, 140}),
               IconAssets::CoinSprite());
    ui.bonusTextUI = MakeLabel(scene, "bonusTextUI", row, {0.0f, 0.5f}, {200, 0}, {380, 170}, "0", 120, kInk);
    ui.bonusTextUI->alignment = Text::Alignment::MiddleLeft;
    MakeLabel(scene, "bonusEndSubtitle", card, {0.5f, 1.0f}, {0, -400}, {760, 70}, "coins earned", 72, kInk,
              false);
    Button* next = MakeRoundButton(scene, "bonusContinueButton", card, {0.5f, 0.0f}, {0, 60}, {620, 180},
                                   kMint, "CONTINUE", 72);
    next->onClick.AddCall(&ui, &UIManager::BonusLevelEndContinue);
    panel->sceneObject()->SetActive(false);
}

// Flying coins and the bonus decoration -------------------------------------------------------------

void BuildCoins(Scene& scene, SceneObject& game, UIRect* templates, UIManager& ui) {
    UICanvas* canvas = UICanvas::Create(scene, "CoinCanvas", &game, SortingOrder(CanvasOrder::Coins));
    UIRect* layer = UIRect::Create(scene, "coinContainer", canvas->sceneObject()->GetComponent<UIRect>());
    layer->Stretch();
    ui.coinContainer = layer->sceneObject();

    UIRect* coin = UIRect::Create(scene, "coinToSpawn", templates);
    coin->SetSize({84, 84});
    AddPicture(coin, IconAssets::CoinSprite());
    coin->sceneObject()->AddComponent<Coin>();
    ui.coinToSpawn = coin->sceneObject();
}

// Little stacks of gold coins round the item on the table while a bonus level is played: shiny,
// with a darker rim and a raised face, so they read as the coins every stitch pays.
void BuildBonusDecoration(Scene& scene, SceneObject& game, UIManager& ui) {
    SceneObject* decoration = scene.CreateObject("bonusStuff", game.transform());
    const MeshPtr rim = Primitives::Cylinder(0.07f, 0.02f, 16);
    const MeshPtr face = Primitives::Cylinder(0.052f, 0.025f, 16);
    const MaterialPtr darkGold = MakeMaterial("BonusCoinRim", Color32(214, 150, 30));
    darkGold->emission = 0.25f;
    const MaterialPtr gold = MakeMaterial("BonusCoin", Color32(255, 214, 72));
    gold->emission = 0.45f;
    // Either side of the single yarn ball, below the item (which the game view centres on x = 0).
    const Vector3 places[] = {{-0.62f, 0.12f, 0.98f}, {-0.4f, 0.12f, 0.8f},  {-0.7f, 0.12f, 0.74f},
                              {0.4f, 0.12f, 0.8f},    {0.62f, 0.12f, 0.98f}, {0.7f, 0.12f, 0.74f}};
    int i = 0;
    for (const Vector3& place : places) {
        const int height = 1 + i % 3;
        for (int k = 0; k < height; ++k) {
            SceneObject* coin = scene.CreateObject("bonusCoin" + std::to_string(i) + "_" + std::to_string(k),
                                                   decoration->transform());
            coin->transform()->SetLocalPosition(
                place + Vector3(0.008f * static_cast<float>(k % 2), 0.022f * k, 0.0f));
            coin->transform()->SetLocalEulerAngles(Vector3(4.0f, 30.0f * static_cast<float>(i + k), 0.0f));
            auto* renderer = coin->AddComponent<MeshRenderer>();
            renderer->mesh = rim;
            renderer->sharedMaterial = darkGold;
            SceneObject* top = scene.CreateObject("bonusCoinFace", coin->transform());
            auto* faceRenderer = top->AddComponent<MeshRenderer>();
            faceRenderer->mesh = face;
            faceRenderer->sharedMaterial = gold;
        }
        ++i;
    }
    decoration->SetActive(false);
    ui.bonusStuff = decoration;
}

}  // namespace

void BuildHud(Scene& scene, SceneObject& game) {
    SceneObject* managerObject = scene.CreateObject("UIManager", game.transform());
    UIManager& ui = *managerObject->AddComponent<UIManager>();

    UICanvas* hudCanvas = UICanvas::Create(scene, "HudCanvas", &game, SortingOrder(CanvasOrder::Hud));
    UIRect* hud = hudCanvas->sceneObject()->GetComponent<UIRect>();
    UIRect* templates = UIRect::Create(scene, "hudTemplates", hud);
    templates->sceneObject()->SetActive(false);

    BuildTopBar(scene, hud, ui);
    BuildRequestBar(scene, hud, templates, ui);
    BuildLevelIndicators(scene, hud, ui);
    BuildMenuButtons(scene, hud, ui);
    ui.undoButton = FindOrBuildUndoButton(scene, hud);

    UICanvas* endCanvas =
        UICanvas::Create(scene, "EndScreenCanvas", &game, SortingOrder(CanvasOrder::EndScreen));
    UIRect* end = endCanvas->sceneObject()->GetComponent<UIRect>();
    BuildEndOfCustomer(scene, end, ui);
    BuildResultDecorations(scene, end);
    BuildEndOfItem(scene, end, ui);
    BuildGiftBox(scene, end, ui);
    BuildBonusEnd(scene, end, ui);

    BuildCoins(scene, game, templates, ui);
    BuildBonusDecoration(scene, game, ui);
    // The money bag and the challenge list are set by the parts that build them.
}

void BuildNotice(Scene& scene, const std::string& text) {
    if (SceneObject* strip = scene.Find("noticeStrip")) {
        strip->SetActive(true);
        if (SceneObject* line = scene.Find("noticeText"))
            if (Text* words = line->GetComponent<Text>()) words->text = text;
        return;
    }
    SceneObject* canvas = scene.Find("HudCanvas");
    UIRect* hud = canvas ? canvas->GetComponent<UIRect>() : nullptr;
    if (!hud) return;
    // It may stay up a whole session, so it takes the one place no screen uses: the top edge
    // between the settings button and the coin counter, above the request bar, the result's ribbon
    // and the customer. One line of a few words.
    UIRect* strip = PlaceRect(scene, "noticeStrip", hud, {0.5f, 1.0f}, {-133, -12}, {430, 80});
    // Touches go through to what is beneath.
    AddImage(strip, Color(kInk.r, kInk.g, kInk.b, 0.85f), 42.0f)->raycastTarget = false;
    AddText(PlaceRect(scene, "noticeText", strip, {0.5f, 0.5f}, {0, 0}, {410, 76}), text, 72.0f, kPanel,
            false);
}

void HideNotice(Scene& scene) {
    if (SceneObject* strip = scene.Find("noticeStrip")) strip->SetActive(false);
}
