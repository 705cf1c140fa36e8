/*
 * Draws the offline ad network's banner and full-screen ad as interface shapes and passes taps on
 * the close control back to the network. The layer keeps no state: each method fetches the
 * installed local network anew and does nothing, or reports nothing, when there is none. Drawing
 * and hit testing take their rectangles from the same AdOverlay functions, so what is seen and
 * what can be tapped stay together. Coordinates have y growing upwards from the bottom edge.
 */
#include "ports/AdOverlay.h"

#include <algorithm>
#include <string>

#include "engine/Screen.h"
#include "ports/Services.h"

namespace {

class AdLayer final : public UIOverlay {
  public:
    bool CoversScreen() const override {
        const LocalAdNetwork* ads = AdOverlay::Network();
        return ads && ads->screen().visible;
    }

    // The banner's rectangle is reported even while a full-screen ad is up, although Draw leaves
    // the banner out then.
    std::optional<Rect> Strip() const override {
        const LocalAdNetwork* ads = AdOverlay::Network();
        if (!ads || !ads->banner().visible) return std::nullopt;
        return AdOverlay::Banner(ads->banner());
    }

    // Shapes are appended back to front: the opaque backdrop must come before the card, and the
    // card before its bar and labels, or it would hide them.
    void Draw(std::vector<UIOverlayShape>& out) const override {
        const LocalAdNetwork* ads = AdOverlay::Network();
        if (!ads) return;
        auto flat = [&](const Rect& r, Color color, float radius) {
            UIOverlayShape s;
            s.rect = r;
            s.color = color;
            s.radius = radius;
            out.push_back(std::move(s));
        };
        auto label = [&](std::string text, float size, bool bold, const Rect& r, Color color) {
            UIOverlayShape s;
            s.rect = r;
            s.color = color;
            s.label = std::move(text);
            s.fontSize = size;
            s.bold = bold;
            out.push_back(std::move(s));
        };
        const float w = Screen::width(), h = Screen::height();
        if (ads->banner().visible && !ads->screen().visible) {
            const Rect strip = AdOverlay::Banner(ads->banner());
            flat(strip, Color(0.97f, 0.97f, 0.95f, 1.0f), 0.0f);
            // A 4-unit line inside the strip's upper edge, whichever screen edge the banner sits
            // on.
            flat(Rect{strip.x, strip.yMax() - 4.0f, strip.width, 4.0f}, Color(0.8f, 0.8f, 0.78f, 1.0f), 0.0f);
            label("Advertisement", strip.height * 0.48f, false, strip, Color(0.38f, 0.38f, 0.38f, 1.0f));
        }
        const LocalAdNetwork::AdScreen& screen = ads->screen();
        if (!screen.visible) return;
        const bool rewarded = screen.kind == LocalAdNetwork::AdKind::Rewarded;
        flat(Rect{0, 0, w, h}, Color(0.08f, 0.09f, 0.12f, 1.0f), 0.0f);
        const Rect card{90.0f, h * 0.5f - 330.0f, w - 180.0f, 660.0f};
        // Deep enough that the white labels read on them.
        flat(card, rewarded ? Color(0.16f, 0.36f, 0.66f, 1.0f) : Color(0.70f, 0.22f, 0.36f, 1.0f), 60.0f);
        // The video's progress along the card's bottom.
        const float progress =
            screen.length > 0.0f ? std::clamp(screen.secondsShown / screen.length, 0.0f, 1.0f) : 1.0f;
        flat(Rect{card.x + 60.0f, card.y + 70.0f, card.width - 120.0f, 24.0f}, Color(1, 1, 1, 0.3f), 12.0f);
        // The fill shares the track's left edge and scales its width: on a screen 1080 wide the
        // card is 900 and the track 780, so 5 s of a 20 s ad fills 195. An ad of zero length
        // counts as full.
        if (progress > 0.0f)
            flat(Rect{card.x + 60.0f, card.y + 70.0f, (card.width - 120.0f) * progress, 24.0f},
                 Color(1, 1, 1, 1), 12.0f);
        if (screen.canClose()) {
            const Rect close = AdOverlay::CloseButton();
            flat(close, Color(1, 1, 1, 0.9f), close.width * 0.5f);
        }
        label("Advertisement", 84.0f, true, Rect{card.x, card.yMax() - 220.0f, card.width, 150.0f},
              Color(1, 1, 1, 1));
        label(rewarded ? "Rewarded video" : "Interstitial", 72.0f, false,
              Rect{card.x, card.yMax() - 330.0f, card.width, 100.0f}, Color(1, 1, 1, 0.9f));
        const std::string status = screen.finished() ? (rewarded ? "Reward earned" : "Finished")
                                                     : std::to_string(screen.countdown()) + " s";
        label(status, 72.0f, true, Rect{card.x, card.y + 120.0f, card.width, 140.0f}, Color(1, 1, 1, 1));
        if (screen.canClose())
            label("\xC3\x97", 100.0f, true, AdOverlay::CloseButton(), Color(0.15f, 0.15f, 0.2f, 1.0f));
    }

    // Only the position is tested here, not canClose(), so PressClose also receives taps made
    // before the control is drawn.
    void Press(const Vector2& point) override {
        LocalAdNetwork* ads = AdOverlay::Network();
        if (ads && AdOverlay::CloseButton().Contains(point)) ads->PressClose();
    }
};

}  // namespace

namespace AdOverlay {

LocalAdNetwork* Network() {
    return InstalledLocalServices().ads;
}

Rect CloseButton() {
    // The 130-unit square leaves 40 units to the right edge and 40 below the top inset (170 -
    // 130).
    return Rect{Screen::width() - 170.0f, Screen::height() - Screen::safeTop() - 170.0f, 130.0f, 130.0f};
}

Rect Banner(const LocalAdNetwork::BannerStrip& banner) {
    // The controls keep clear of the safe-area insets, as the canvases do.
    const float y = banner.position == BannerPosition::Top
                        ? Screen::height() - Screen::safeTop() - banner.height
                        : Screen::safeBottom();
    return Rect{0.0f, y, Screen::width(), banner.height};
}

void Install() {
    // Static because the overlay is handed over by pointer and must outlive this call; installing
    // again passes the same object.
    static AdLayer layer;
    SetUIOverlay(&layer);
}

}  // namespace AdOverlay
