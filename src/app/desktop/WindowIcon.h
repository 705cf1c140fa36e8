#pragma once
// The game's icon, drawn in code: a pink ball of yarn with a knitting needle through it.
#include "engine/Texture.h"

/// A size x size RGBA icon with a transparent background.
Texture MakeWindowIcon(int size);
