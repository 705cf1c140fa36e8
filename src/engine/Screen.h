#pragma once
// The game is laid out for a portrait reference screen; windows scale it to fit with bars.
struct Screen {
    static constexpr float referenceWidth = 1080.0f;
    static constexpr float referenceHeight = 1920.0f;
};
