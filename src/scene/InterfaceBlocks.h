#pragma once
// Small building blocks shared by the interface's scene parts (HUD, shop, settings, challenges).
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"

class Scene;

/// The interface's canvases from the bottom up: a canvas draws over every canvas of a lower order
/// and takes a touch before it. The shop's button lies under everything; the knitting tools' canvas
/// under the HUD; the popups over the end screens; settings over all.
enum class CanvasOrder : int {
    ShopButton = -1,
    KnitTools = 0,
    Hud = 10,
    EndScreen = 20,
    Challenges = 22,
    Coins = 25,
    Shop = 30,
    Settings = 35,
};
/// The sorting order UICanvas::Create takes.
constexpr int SortingOrder(CanvasOrder order) {
    return static_cast<int>(order);
}

// The interface's palette, one value each for every screen.
inline constexpr Color kCoral = Color32(246, 150, 160);
inline constexpr Color kMint = Color32(140, 212, 176);
inline constexpr Color kGold = Color32(250, 205, 90);
inline constexpr Color kLavender = Color32(186, 168, 232);
inline constexpr Color kSky = Color32(140, 194, 238);
inline constexpr Color kPeach = Color32(250, 192, 160);
inline constexpr Color kGrey = Color32(200, 192, 204);
/// Cards and panels.
inline constexpr Color kPanel = Color32(255, 247, 240);
inline constexpr Color kRowTint = Color32(246, 236, 244);
inline constexpr Color kTrack = Color32(236, 228, 246);
inline constexpr Color kTab = Color32(238, 226, 246);
inline constexpr Color kTabOpen = Color32(250, 190, 205);
/// Figures and small print on the cards.
inline constexpr Color kInk = Color32(92, 72, 96);
/// What dims the game under a panel.
inline constexpr Color kBackdrop = Color(0.22f, 0.16f, 0.26f, 0.55f);

// Text colours that read on a phone held at arm's length (at least 4.5:1 against what they sit on).
/// Labels on the pastel buttons, badges and ribbons: a deep plum, 5.9:1 on the coral, the darkest.
inline constexpr Color kLabelInk = Color32(64, 42, 68);
/// Titles and figures on the cream cards: the coral of the buttons, deepened until it reads.
inline constexpr Color kTitleCoral = Color32(184, 62, 86);

/// A rounded image on the element, optionally with a sprite.
Image* AddImage(UIRect* rect, Color color, float cornerRadius = 0.0f, TexturePtr sprite = nullptr);
/// A text on the element.
Text* AddText(UIRect* rect, std::string text, float size, Color color, bool bold = true);
/// A picture that lets touches through, shown whole (its aspect kept).
Image* AddPicture(UIRect* rect, TexturePtr sprite, Color color = Color(1.0f));
/// A new element under parent placed by UIRect::Place(anchor, pos, size).
UIRect* PlaceRect(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 pos,
                  Vector2 size);
/// A new element filling parent but for `inset` on every side.
UIRect* InsetRect(Scene& scene, const std::string& name, UIRect* parent, float inset);
/// A text on a new element placed by UIRect::Place(anchor, pos, size).
Text* MakeLabel(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 pos,
                Vector2 size, std::string text, float fontSize, Color color, bool bold = true);

/// A full-screen dimmed backdrop under a panel; it also keeps touches off what lies below.
UIRect* MakeBackdrop(Scene& scene, const std::string& name, UIRect* parent);
/// A cream card (a panel, a popup) centred `pos` away from the centre of parent; kept wholly in
/// sight (FitInScreen) on a screen too short for it.
UIRect* MakeCard(Scene& scene, const std::string& name, UIRect* parent, Vector2 pos, Vector2 size,
                 float cornerRadius = 60.0f);

class Button;
/// The element a button was made on.
UIRect* RectOf(Button* button);

/// How a button is rounded and how far its label keeps from its sides.
struct ButtonStyle {
    float cornerShare = 0.35f;  // corner radius, as a share of the shorter side
    float labelInset = 10.0f;   // the label's distance from the left and right sides
};
/// The panels' buttons (shop, challenges, settings).
inline constexpr ButtonStyle kCardButton{};
/// The HUD's big pastel buttons: rounder, the label further in.
inline constexpr ButtonStyle kRoundButton{0.45f, 12.0f};
/// A disc (a square button made round): the settings' toggles, the unpick tool.
inline constexpr ButtonStyle kDiscButton{0.5f, 10.0f};

/// A rounded button placed by UIRect::Place(anchor, pos, size), with a label filling it when one is
/// given.
Button* MakeButton(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor, Vector2 pos,
                   Vector2 size, Color color, const std::string& label = "", float fontSize = 0.0f,
                   Color labelColor = kLabelInk, ButtonStyle style = kCardButton);
/// The same in the HUD's style.
inline Button* MakeRoundButton(Scene& scene, const std::string& name, UIRect* parent, Vector2 anchor,
                               Vector2 pos, Vector2 size, Color color, const std::string& label = "",
                               float fontSize = 0.0f, Color labelColor = kLabelInk) {
    return MakeButton(scene, name, parent, anchor, pos, size, color, label, fontSize, labelColor,
                      kRoundButton);
}

/// The "X" in the top right corner of a card, that closes it.
Button* MakeCloseButton(Scene& scene, const std::string& name, UIRect* card);
/// One choice of a grid (the grid places it): a plate of `sprite`, pressed as a whole, that is the
/// button's face (`targetGraphic`). The component that shows the cell's state goes on it too.
Button* MakeCell(Scene& scene, const std::string& name, UIRect* parent, Vector2 size, TexturePtr sprite,
                 float cornerRadius = 0.0f);

class SymbolStrip;
/// A hidden row of three colour-assist badges (each `badge` points across) at the foot of `parent`,
/// lifted by `offset`.
SymbolStrip* BuildSymbolStrip(Scene& scene, UIRect* parent, const std::string& name, Vector2 offset,
                              float badge);
