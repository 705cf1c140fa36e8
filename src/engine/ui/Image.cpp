/*
 * Reduces the fill settings to the fraction that is drawn.
 */
#include "engine/ui/Image.h"

#include <algorithm>

float Image::drawnFill() const {
    if (fillMethod == FillMethod::None) return 1.0f;
    return std::clamp(fillAmount, 0.0f, 1.0f);
}
