#pragma once
// A UI text: a string drawn inside its element's rectangle. The renderer measures and draws it with
// the game's font; this component only holds what to draw.
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

class Text : public ComponentBase<Text> {
  public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };

    std::string text;
    /// Height of a line in reference pixels.
    float fontSize = 48.0f;
    Color color{0.25f, 0.22f, 0.26f, 1.0f};
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;
    /// Break lines at spaces to fit the rectangle's width; otherwise one line that may overflow.
    bool wrap = true;
    /// Labels let touches through to what lies below them (their button, usually).
    bool raycastTarget = false;
    /// Multiplies the colour when drawn (see Image::tint).
    Color tint{1.0f};

    Color drawColor() const { return color * tint; }
    bool isShown() const { return isActiveAndEnabled(); }
    /// 0 left, 0.5 centre, 1 right.
    float horizontalAlign() const;
    /// 0 bottom, 0.5 middle, 1 top.
    float verticalAlign() const;
};
