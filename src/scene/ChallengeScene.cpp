// The challenge panel and the unlock notice, over the HUD and the end screens (canvas 22; the
// flying coins and the shop stay above).
//
// Panel: a backdrop that keeps touches off the scene, a card with the title, the close control
// "challengeCloseButton", the scrolled grid of level buttons (four to a row) and the rewarded
// unlock control "challengeRewardedButton". Notice: a card with the one or two new levels' icons,
// a control that opens the panel at the first of them, and "newPanelCloseButton".
//
// A level button: its frame (locked, unlocked or completed), the item icon, a star badge for a new
// level, the best score below or, for a completed level, three stars in its place, and a glow that pulses
// once when the panel points at the button (animation state "ChallengeAnim").
#include "scene/ChallengeScene.h"
#include "scene/InterfaceBlocks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "content/PatternManager.h"
#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/FitInScreen.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "meta/ChallengeButton.h"
#include "meta/ChallengeManager.h"
#include "services/RewardAdButton.h"
#include "ui/UIManager.h"

namespace {

const Color kClear(0.0f);

constexpr int kFramePixels = 96;
constexpr int kBadgePixels = 48;
constexpr float kHighlightSeconds = 1.2f;

// Pictures -----------------------------------------------------------------------------------------

// Coverage of a pixel centre by a rounded rectangle (x0, y0)..(x1, y1) with corner radius r.
bool InRoundedRect(float px, float py, float x0, float y0, float x1, float y1, float r) {
    if (px < x0 || px > x1 || py < y0 || py > y1) return false;
    const float cx = std::clamp(px, x0 + r, x1 - r);
    const float cy = std::clamp(py, y0 + r, y1 - r);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

// A frame: a rounded plate with a lighter inset.
TexturePtr DrawFrame(const char* name, Color edge, Color face) {
    auto texture = std::make_shared<Texture>(name, kFramePixels, kFramePixels, kClear);
    const float n = static_cast<float>(kFramePixels);
    for (int y = 0; y < kFramePixels; ++y)
        for (int x = 0; x < kFramePixels; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            if (InRoundedRect(px, py, 4, 4, n - 4, n - 4, 20))
                texture->SetPixel(x, y, InRoundedRect(px, py, 12, 12, n - 12, n - 12, 14) ? face : edge);
        }
    return texture;
}

// The locked frame: a grey plate with a padlock.
TexturePtr DrawLockedFrame() {
    TexturePtr texture = DrawFrame("challengeLockedFrame", Color32(170, 160, 178), Color32(214, 206, 220));
    const Color lock = Color32(130, 118, 140);
    const float c = kFramePixels * 0.5f;
    for (int y = 0; y < kFramePixels; ++y)
        for (int x = 0; x < kFramePixels; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const bool body = InRoundedRect(px, py, c - 18, c - 6, c + 18, c + 22, 5);
            const float d = std::hypot(px - c, py - (c - 6));
            const bool shackle = py <= c - 6 && d >= 9 && d <= 15;
            if (body || shackle) texture->SetPixel(x, y, lock);
        }
    return texture;
}

// A row of `count` round badges, each a five-pointed star or a tick in `ink` on a disc of `plate`.
TexturePtr DrawBadge(const char* name, Color plate, bool star, int count, Color ink) {
    constexpr int size = kBadgePixels;
    auto texture = std::make_shared<Texture>(name, size * count, size, kClear);
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size * count; ++x) {
            const float px = x % size + 0.5f - c, py = y + 0.5f - c;
            if (px * px + py * py > c * c) continue;
            bool mark = false;
            if (star) {
                // Inside the star: its radius at this angle lies between the inner and outer radii.
                const float angle = std::atan2(px, -py);
                const float sector =
                    std::fmod(std::fabs(angle), 2.0f * 3.14159265f / 5.0f) / (2.0f * 3.14159265f / 5.0f);
                const float reach = 7.0f + 10.0f * std::fabs(1.0f - 2.0f * sector);
                mark = std::hypot(px, py) <= reach * (count > 1 ? 1.35f : 1.0f);
            } else {
                // Two strokes of a tick (y grows downwards in the picture).
                auto nearSegment = [](float x, float y, float ax, float ay, float bx, float by) {
                    const float t = std::clamp(((x - ax) * (bx - ax) + (y - ay) * (by - ay)) /
                                                   ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)),
                                               0.0f, 1.0f);
                    return std::hypot(x - (ax + t * (bx - ax)), y - (ay + t * (by - ay))) <= 3.5f;
                };
                mark = nearSegment(px, py, -10, 0, -3, 8) || nearSegment(px, py, -3, 8, 11, -8);
            }
            texture->SetPixel(x, y, mark ? ink : plate);
        }
    return texture;
}

// Building blocks ----------------------------------------------------------------------------------

// The highlight: the glow is invisible at rest and pulses once (grows and fades) in "ChallengeAnim".
AnimatorControllerPtr HighlightController() {
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "ChallengeHighlight";
    AnimationClip idle;
    idle.name = "Idle";
    idle.length = 1.0f;
    idle.loop = true;
    idle.sample = [](SceneObject& glow, float) {
        if (auto* image = glow.GetComponent<Image>()) image->color.a = 0.0f;
        glow.transform()->SetLocalScale(Vector3(1.0f));
    };
    AnimationClip pulse;
    pulse.name = "ChallengeAnim";
    pulse.length = kHighlightSeconds;
    pulse.sample = [](SceneObject& glow, float t) {
        const float u = std::clamp(t / kHighlightSeconds, 0.0f, 1.0f);
        const float wave = std::sin(u * 3.14159265f);
        if (auto* image = glow.GetComponent<Image>()) image->color.a = wave;
        glow.transform()->SetLocalScale(Vector3(1.0f + 0.12f * wave));
    };
    controller->states = {idle, pulse};
    controller->transitions.push_back({"ChallengeAnim", "", "", true, true, "Idle"});
    controller->defaultState = "Idle";
    return controller;
}

// The panel's pictures are drawn when it is first shown, not at the start.
TexturePtr FrameLater(const char* name, Color edge, Color face) {
    return Texture::Deferred(name, kFramePixels, kFramePixels,
                             [name, edge, face] { return DrawFrame(name, edge, face); });
}

TexturePtr BadgeLater(const char* name, Color plate, bool star, int count = 1, Color ink = Color(1.0f)) {
    return Texture::Deferred(name, kBadgePixels * count, kBadgePixels, [name, plate, star, count, ink] {
        return DrawBadge(name, plate, star, count, ink);
    });
}

ChallengeButton* BuildButtonTemplate(Scene& scene, UIRect* templates) {
    TexturePtr locked =
        Texture::Deferred("challengeLockedFrame", kFramePixels, kFramePixels, &DrawLockedFrame);
    Button* button = MakeCell(scene, "LevelButton", templates, {200, 230}, locked);
    UIRect* cell = RectOf(button);
    auto* look = cell->sceneObject()->AddComponent<ChallengeButton>();
    look->lockedSprite = locked;
    look->unlockedSprite = FrameLater("challengeUnlockedFrame", kLavender, Color32(244, 238, 252));
    look->completedSprite = FrameLater("challengeCompletedFrame", kGold, Color32(255, 244, 210));
    look->bgImage = button->targetGraphic;

    UIRect* glow = PlaceRect(scene, "highlight", cell, {0.5f, 0.5f}, {0, 0}, {212, 242});
    Image* glowImage = AddImage(glow, Color(1.0f, 1.0f, 1.0f, 0.0f), 0.0f,
                                FrameLater("challengeGlow", kGold, Color(kGold.r, kGold.g, kGold.b, 0.35f)));
    glowImage->raycastTarget = false;
    auto* animator = glow->sceneObject()->AddComponent<Animator>();
    animator->controller = HighlightController();

    look->itemImage =
        AddPicture(PlaceRect(scene, "itemImage", cell, {0.5f, 1.0f}, {0, -22}, {150, 150}), nullptr);

    // Colour assist: the level's yarns over the foot of the icon.
    look->symbolStrip = BuildSymbolStrip(scene, cell, "challengeSymbols", {0, 80}, 34.0f);

    UIRect* fresh = PlaceRect(scene, "newImage", cell, {1.0f, 1.0f}, {8, 8}, {64, 64});
    look->newImage = AddImage(fresh, Color(1.0f), 0.0f, BadgeLater("challengeNewBadge", kCoral, true));
    look->newImage->raycastTarget = false;

    // A completed level shows its full marks where a score stands: three stars, not a text.
    UIRect* done = PlaceRect(scene, "completedImage", cell, {0.5f, 0.0f}, {0, 6}, {168, 56});
    look->completedImage = AddImage(done, Color(1.0f), 0.0f,
                                    BadgeLater("challengeDoneBadge", kClear, true, 3, Color32(240, 168, 40)));
    look->completedImage->raycastTarget = false;

    look->progressText =
        MakeLabel(scene, "progressText", cell, {0.5f, 0.0f}, {0, 4}, {190, 76}, "0%", 72, kInk);

    // Each copy presses its own button.
    button->onClick.AddCall(look, &ChallengeButton::StartLevel);
    return look;
}

void BuildPanel(Scene& scene, UIRect* root, UIRect* templates, ChallengeManager& manager) {
    UIRect* holder = MakeBackdrop(scene, "challengeHolder", root);
    manager.challengeHolder = holder->sceneObject();

    // Below the top bar: the coin counter stays in sight over the list.
    UIRect* panel = MakeCard(scene, "challengePanel", holder, {0, -15}, {980, 1570}, 56.0f);
    MakeLabel(scene, "challengeTitle", panel, {0.5f, 1.0f}, {0, -40}, {640, 110}, "Challenges", 84, kInk);

    Button* close = MakeCloseButton(scene, "challengeCloseButton", panel);
    close->onClick.AddCall(&manager, &ChallengeManager::CloseChallenges);

    UIRect* viewport = PlaceRect(scene, "challengeScroll", panel, {0.5f, 1.0f}, {0, -180}, {900, 1130});
    auto* scroll = viewport->sceneObject()->AddComponent<ScrollView>();
    scroll->vertical = true;
    scroll->horizontal = false;
    manager.gridScroll = scroll;

    UIRect* content = UIRect::Create(scene, "buttonHolder", viewport);
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({0.0f, 1200.0f});
    content->SetAnchoredPosition({0.0f, 0.0f});
    auto* grid = content->sceneObject()->AddComponent<GridLayout>();
    grid->cellSize = {200, 230};
    grid->spacing = {24, 30};
    grid->columns = 4;
    grid->paddingTop = 20;
    grid->paddingBottom = 20;
    grid->childAlignment = GridLayout::Alignment::UpperCenter;
    grid->fitHeight = true;
    scroll->content = content;
    manager.buttonHolder = content;
    // The scroll indicator beside the list: how much of it is in view, and where.
    UIRect* track = PlaceRect(scene, "challengeScrollTrack", panel, {1.0f, 1.0f}, {-16, -180}, {14, 1130});
    AddImage(track, Color(kInk.r, kInk.g, kInk.b, 0.12f), 7.0f);
    UIRect* handle = UIRect::Create(scene, "challengeScrollHandle", track);
    handle->Stretch();
    AddImage(handle, kLavender, 7.0f);
    scroll->verticalHandle = handle;

    Button* rewarded = MakeButton(scene, "challengeRewardedButton", panel, {0.5f, 0.0f}, {0, 60}, {560, 170},
                                  kMint, "Unlock a level", 72);
    if (auto* ui = scene.FindObjectOfType<UIManager>(true))
        rewarded->onClick.AddCall(ui, &UIManager::RequestRandomChallenge);
    else
        LogWarning("The challenge panel's rewarded unlock has no UIManager to ask");
    rewarded->sceneObject()->AddComponent<RewardAdButton>();
    manager.challengeRewardedButton = rewarded->sceneObject();

    manager.challengeButton = BuildButtonTemplate(scene, templates);
    holder->sceneObject()->SetActive(false);
}

void BuildNotice(Scene& scene, UIRect* root, ChallengeManager& manager) {
    UIRect* holder = MakeBackdrop(scene, "newChallengeHolder", root);
    // One object: showing it shows the notice, closing it hides it, and the next unlock shows it
    // again.
    manager.newChallengeHolder = holder->sceneObject();
    manager.newPanel = holder->sceneObject();

    UIRect* card = MakeCard(scene, "newChallengeCard", holder, {0, 0}, {860, 900}, 56.0f);
    MakeLabel(scene, "newChallengeTitle", card, {0.5f, 1.0f}, {0, -50}, {780, 110}, "New challenge!", 76,
              kInk);

    manager.newItem1Image =
        AddPicture(PlaceRect(scene, "newItem1Image", card, {0.5f, 0.5f}, {-170, 40}, {300, 300}), nullptr);
    manager.newItem2Image =
        AddPicture(PlaceRect(scene, "newItem2Image", card, {0.5f, 0.5f}, {170, 40}, {300, 300}), nullptr);

    Button* open = MakeButton(scene, "newChallengeOpenButton", card, {0.5f, 0.0f}, {-190, 60}, {340, 150},
                              kCoral, "Show me", 72);
    open->onClick.AddListener([&manager] { manager.OpenChallenges(true); });
    Button* close = MakeButton(scene, "newPanelCloseButton", card, {0.5f, 0.0f}, {190, 60}, {340, 150}, kInk,
                               "Later", 72, Color(1.0f));
    close->onClick.AddCall(&manager, &ChallengeManager::CloseNewPanel);
    holder->sceneObject()->SetActive(false);
}

}  // namespace

namespace ChallengeArt {

TexturePtr DrawChallengeIcon(int challengeLevel) {
    const auto& patterns = PatternManager::challengeLevelsPatternList;
    const auto& colours = PatternManager::challengePatternColors;
    if (challengeLevel < 0 || challengeLevel >= static_cast<int>(patterns.size())) return nullptr;
    const IntGrid& grid = patterns[static_cast<size_t>(challengeLevel)];
    const std::vector<int>& palette = challengeLevel < static_cast<int>(colours.size())
                                          ? colours[static_cast<size_t>(challengeLevel)]
                                          : std::vector<int>{};
    const int rows = static_cast<int>(grid.size());
    const int columns = rows > 0 ? static_cast<int>(grid[0].size()) : 0;
    const int side = std::max({rows, columns, 1}) * kIconStitchPixels;
    auto texture =
        std::make_shared<Texture>("challengeIcon" + std::to_string(challengeLevel), side, side, kClear);
    texture->nearestFilter = true;
    const int left = (side - columns * kIconStitchPixels) / 2;
    const int top = (side - rows * kIconStitchPixels) / 2;
    for (int x = 0; x < rows; ++x) {
        const std::vector<int>& row = grid[static_cast<size_t>(x)];
        for (int y = 0; y < static_cast<int>(row.size()) && y < columns; ++y) {
            const int number = row[static_cast<size_t>(y)];
            if (number <= 0) continue;
            Color colour(0.0f, 1.0f, 1.0f, 1.0f);  // a colour number the list does not name
            if (number <= static_cast<int>(palette.size())) {
                const int index = palette[static_cast<size_t>(number - 1)];
                if (index >= 0 && index < static_cast<int>(PatternManager::colorList.size()))
                    colour = PatternManager::colorList[static_cast<size_t>(index)];
            }
            // One stitch: a square with a one-pixel seam on its right and bottom.
            for (int py = 0; py < kIconStitchPixels - 1; ++py)
                for (int px = 0; px < kIconStitchPixels - 1; ++px)
                    texture->SetPixel(left + y * kIconStitchPixels + px, top + x * kIconStitchPixels + py,
                                      colour);
        }
    }
    return texture;
}

std::vector<TexturePtr> ChallengeIcons() {
    std::vector<TexturePtr> icons;
    const int count = static_cast<int>(PatternManager::challengeLevelsPatternList.size());
    for (int i = 0; i < count; ++i) {
        // Drawn when the panel first shows them.
        const IntGrid& grid = PatternManager::challengeLevelsPatternList[static_cast<size_t>(i)];
        const int rows = static_cast<int>(grid.size());
        const int columns = rows > 0 ? static_cast<int>(grid[0].size()) : 0;
        const int side = std::max({rows, columns, 1}) * kIconStitchPixels;
        icons.push_back(Texture::Deferred("challengeIcon" + std::to_string(i), side, side,
                                          [i] { return DrawChallengeIcon(i); }));
    }
    return icons;
}

}  // namespace ChallengeArt

void BuildChallengePanel(Scene& scene, SceneObject& game) {
    SceneObject* object = scene.CreateObject("ChallengeManager", game.transform());
    auto* manager = object->AddComponent<ChallengeManager>();
    manager->itemSprites = ChallengeArt::ChallengeIcons();

    UICanvas* canvas =
        UICanvas::Create(scene, "ChallengeCanvas", &game, SortingOrder(CanvasOrder::Challenges));
    UIRect* root = canvas->sceneObject()->GetComponent<UIRect>();
    UIRect* templates = UIRect::Create(scene, "challengeTemplates", root);
    templates->sceneObject()->SetActive(false);
    BuildPanel(scene, root, templates, *manager);
    BuildNotice(scene, root, *manager);

    if (auto* ui = scene.FindObjectOfType<UIManager>(true)) {
        ui->challengeManager = manager;
        if (SceneObject* panel =
                manager->challengeHolder ? manager->challengeHolder->FindChild("challengePanel") : nullptr)
            panel->GetComponent<FitInScreen>()->keepBelow = ui->topBarCoinsHolder.Get();
        if (ui->challengeButton)
            if (auto* open = ui->challengeButton->GetComponent<Button>())
                open->onClick.AddListener([manager] { manager->OpenChallenges(false); });
    }
}
