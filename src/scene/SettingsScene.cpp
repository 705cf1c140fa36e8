// Sound and settings: the AudioManager with its effects and the music loop, the SettingsManager and
// the settings panel (a pastel card with a row per toggle and a close button).
#include "scene/SettingsScene.h"
#include "scene/InterfaceBlocks.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "content/ColorSymbols.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIRect.h"
#include "ports/AudioSource.h"
#include "scene/SoundAssets.h"
#include "ui/AudioManager.h"
#include "ui/SettingsManager.h"
#include "ui/UIManager.h"

namespace {

// Over the HUD and the end screens; the shop (30) and the settings are never open together.

// Icons ------------------------------------------------------------------------------------------------

constexpr int kIconSize = 128;

// Coverage of a shape given its signed distance in pixels (negative inside), with a one-pixel edge.
float Coverage(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

float BoxDistance(Vector2 p, Vector2 center, Vector2 half, float radius) {
    const Vector2 q = glm::abs(p - center) - half + Vector2(radius);
    return glm::length(glm::max(q, Vector2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Inside a convex polygon given counter-clockwise: the largest signed distance to its edges.
float PolygonDistance(Vector2 p, const std::vector<Vector2>& points) {
    float d = -1e9f;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vector2 a = points[i], b = points[(i + 1) % points.size()];
        const Vector2 edge = glm::normalize(b - a);
        const Vector2 outward(edge.y, -edge.x);
        d = std::max(d, glm::dot(p - a, outward));
    }
    return d;
}

// An arc of a ring about c, between two angles (degrees, 0 = +x, counter-clockwise).
float ArcDistance(Vector2 p, Vector2 c, float radius, float fromDeg, float toDeg, float halfWidth) {
    const Vector2 v = p - c;
    const float angle = std::atan2(v.y, v.x) * 57.29578f;
    if (angle >= fromDeg && angle <= toDeg) return std::fabs(glm::length(v) - radius) - halfWidth;
    auto end = [&](float deg) {
        const float r = deg / 57.29578f;
        return glm::length(p - (c + radius * Vector2(std::cos(r), std::sin(r)))) - halfWidth;
    };
    return std::min(end(fromDeg), end(toDeg));
}

// Draws the shape (a signed distance over icon coordinates, y up) in white.
// Drawn when first shown (the panel is closed at start).
TexturePtr DrawIcon(const char* name, const std::function<float(Vector2)>& distance) {
    return Texture::Deferred(name, kIconSize, kIconSize, [name, distance] {
        auto texture = std::make_shared<Texture>(name, kIconSize, kIconSize, Color(1.0f, 1.0f, 1.0f, 0.0f));
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x) {
                // Texture rows run from the top; the shapes are drawn with y up.
                const Vector2 p(x + 0.5f, kIconSize - y - 0.5f);
                texture->SetPixel(x, y, Color(1.0f, 1.0f, 1.0f, Coverage(distance(p))));
            }
        return texture;
    });
}

float Speaker(Vector2 p) {
    const float body = BoxDistance(p, {30, 64}, {10, 15}, 3);
    const float cone = PolygonDistance(p, {{38, 49}, {62, 28}, {62, 100}, {38, 79}});
    return std::min(body, cone);
}

float Phone(Vector2 p) {
    const float outline = std::fabs(BoxDistance(p, {64, 64}, {20, 36}, 8)) - 4.5f;
    const float key = glm::length(p - Vector2(64, 38)) - 4.0f;
    return std::min(outline, key);
}

float Slash(Vector2 p) {
    return SegmentDistance(p, {22, 20}, {106, 108}) - 5.5f;
}

// Three chart symbols (circle, triangle, square), as colour assist puts on the yarn: inside -1,
// outside +1 (a hard edge is crisp enough at this size).
float ChartSymbols(Vector2 p) {
    const struct {
        int symbol;
        Vector2 centre;
    } marks[] = {{ColorSymbols::Circle, {38, 86}},
                 {ColorSymbols::Triangle, {90, 86}},
                 {ColorSymbols::Square, {64, 38}}};
    for (const auto& m : marks)
        if (ColorSymbols::Contains(m.symbol, (p - m.centre) / 24.0f)) return -1.0f;
    return 1.0f;
}

}  // namespace

namespace SettingsArt {

TexturePtr SoundOnIcon() {
    return DrawIcon("soundOn", [](Vector2 p) {
        const float near = ArcDistance(p, {66, 64}, 18, -50, 50, 4.5f);
        const float far = ArcDistance(p, {66, 64}, 34, -50, 50, 4.5f);
        return std::min(Speaker(p), std::min(near, far));
    });
}

TexturePtr SoundOffIcon() {
    return DrawIcon("soundOff", [](Vector2 p) {
        const float cross =
            std::min(SegmentDistance(p, {78, 50}, {104, 78}), SegmentDistance(p, {78, 78}, {104, 50}));
        return std::min(Speaker(p), cross - 5.0f);
    });
}

TexturePtr VibrateOnIcon() {
    return DrawIcon("vibrateOn", [](Vector2 p) {
        float waves = 1e9f;
        for (float side : {-1.0f, 1.0f}) {
            const float x0 = 64 + side * 30, x1 = 64 + side * 40;
            waves = std::min(waves, SegmentDistance(p, {x0, 44}, {x1, 56}));
            waves = std::min(waves, SegmentDistance(p, {x1, 56}, {x0, 68}));
            waves = std::min(waves, SegmentDistance(p, {x0, 68}, {x1, 80}));
        }
        return std::min(Phone(p), waves - 3.5f);
    });
}

TexturePtr VibrateOffIcon() {
    return DrawIcon("vibrateOff", [](Vector2 p) { return std::min(Phone(p), Slash(p)); });
}

TexturePtr ColorAssistOnIcon() {
    return DrawIcon("colorAssistOn", ChartSymbols);
}

TexturePtr ColorAssistOffIcon() {
    return DrawIcon("colorAssistOff", [](Vector2 p) {
        // The slash cuts a gap through the symbols, so that it reads over them.
        const float slash = Slash(p);
        return std::min(std::max(ChartSymbols(p), -(slash - 5.0f)), slash);
    });
}

}  // namespace SettingsArt

void BuildAudioManager(Scene& scene, SceneObject& game) {
    SceneObject* object = scene.CreateObject("AudioManager", game.transform());
    auto* effects = object->AddComponent<AudioSource>();
    auto* manager = object->AddComponent<AudioManager>();
    manager->effects = SoundAssets::Effects();
    manager->source = effects;

    // The music starts with the scene, silent: the settings raise it before the first frame when
    // music is on, so a player who turned it off never hears a note.
    SceneObject* music = scene.CreateObject("MusicLoop", object->transform());
    auto* loop = music->AddComponent<AudioSource>();
    loop->clip = SoundAssets::MusicLoop();
    loop->loop = true;
    loop->playOnAwake = true;
    loop->SetVolume(0.0f);
}

namespace {

// One row of the panel: a label and, on the right, a round toggle with its icon. Returns the icon.
Image* BuildToggleRow(Scene& scene, UIRect* panel, float y, const char* label, const char* buttonName,
                      const char* iconName, Color color, SettingsManager* settings,
                      void (SettingsManager::*toggle)()) {
    UIRect* row = PlaceRect(scene, std::string(buttonName) + "Row", panel, {0.5f, 1.0f}, {0, y}, {740, 210});
    AddImage(row, kRowTint, 60.0f)->raycastTarget = false;

    MakeLabel(scene, std::string(buttonName) + "Label", row, {0.0f, 0.5f}, {60, 0}, {460, 120}, label, 72,
              kInk)
        ->alignment = Text::Alignment::MiddleLeft;

    Button* button = MakeButton(scene, buttonName, row, {1.0f, 0.5f}, {-40, 0}, {170, 170}, color, "", 0,
                                kLabelInk, kDiscButton);
    button->onClick.AddCall(settings, toggle);
    return AddPicture(InsetRect(scene, iconName, RectOf(button), 30), nullptr, kInk);
}

}  // namespace

void BuildSettingsPanel(Scene& scene, SceneObject& game) {
    // The manager lives on an object that stays active: the panel is hidden most of the time, and
    // the settings must be applied before the first frame all the same.
    SceneObject* managerObject = scene.CreateObject("SettingsManager", game.transform());
    auto* settings = managerObject->AddComponent<SettingsManager>();
    settings->soundOnSprite = SettingsArt::SoundOnIcon();
    settings->soundOffSprite = SettingsArt::SoundOffIcon();
    settings->vibrateOnSprite = SettingsArt::VibrateOnIcon();
    settings->vibrateOffSprite = SettingsArt::VibrateOffIcon();
    settings->colorAssistOnSprite = SettingsArt::ColorAssistOnIcon();
    settings->colorAssistOffSprite = SettingsArt::ColorAssistOffIcon();
    if (SceneObject* music = game.FindChild("AudioManager") ? scene.Find("MusicLoop") : nullptr)
        settings->loopSource = music->GetComponent<AudioSource>();
    else
        LogWarning("the settings find no music loop: the music toggle changes nothing");

    UICanvas* canvas = UICanvas::Create(scene, "SettingsCanvas", &game, SortingOrder(CanvasOrder::Settings));
    UIRect* root = canvas->sceneObject()->GetComponent<UIRect>();
    UIRect* holder = MakeBackdrop(scene, "settingsPanel", root);
    SceneObject* panelObject = holder->sceneObject();

    UIRect* panel = MakeCard(scene, "settingsCard", holder, {0, 0}, {860, 1310}, 64.0f);
    MakeLabel(scene, "settingsTitle", panel, {0.5f, 1.0f}, {0, -50}, {600, 120}, "Settings", 88, kInk);

    settings->soundIcon = BuildToggleRow(scene, panel, -220, "Sound", "soundToggle", "soundIcon", kLavender,
                                         settings, &SettingsManager::ChangeSoundOptions);
    settings->musicIcon = BuildToggleRow(scene, panel, -470, "Music", "musicToggle", "musicIcon", kMint,
                                         settings, &SettingsManager::ChangeMusicOptions);
    settings->vibrateIcon = BuildToggleRow(scene, panel, -720, "Vibration", "vibrationToggle", "vibrateIcon",
                                           kPeach, settings, &SettingsManager::ChangeVibrateOptions);
    settings->colorAssistIcon =
        BuildToggleRow(scene, panel, -970, "Colour assist", "colorAssistToggle", "colorAssistIcon", kSky,
                       settings, &SettingsManager::ChangeColorAssistOptions);
    // Until the settings are applied the icons show their "on" look (the first start's).
    settings->soundIcon->sprite = settings->soundOnSprite;
    settings->musicIcon->sprite = settings->soundOnSprite;
    settings->vibrateIcon->sprite = settings->vibrateOnSprite;
    settings->colorAssistIcon->sprite = settings->colorAssistOffSprite;

    Button* close = MakeCloseButton(scene, "settingsCloseButton", panel);

    panelObject->SetActive(false);

    // The HUD's settings button shows the panel (its own binding pauses the game); the close button
    // hides it and lets the game go on.
    close->onClick.AddListener([panelObject] { panelObject->SetActive(false); });
    if (UIManager* ui = scene.FindObjectOfType<UIManager>(true))
        close->onClick.AddCall(ui, &UIManager::CloseSettings);
    else
        LogWarning("the settings panel finds no UIManager: closing it does not unpause the game");
    SceneObject* open = scene.Find("settingsButton");
    Button* openButton = open ? open->GetComponent<Button>() : nullptr;
    if (openButton)
        openButton->onClick.AddListener([panelObject] { panelObject->SetActive(true); });
    else
        LogWarning("the settings panel finds no settingsButton: it cannot be opened");
}
