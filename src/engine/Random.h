#pragma once
#include <cstdint>

// The game's random source. One generator for the whole game so that a seed replays a session.
// Its own arithmetic (not the standard distributions), so native and web builds draw the same values.
class Random {
  public:
    static void InitState(uint64_t seed);
    /// Integer uniform in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Float uniform in [minInclusive, maxInclusive], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    /// Float uniform in [0, 1].
    static float Value();

  private:
    static uint64_t NextBits();
    static uint64_t state;
};
