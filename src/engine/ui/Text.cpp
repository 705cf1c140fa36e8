/*
 * Splits the one alignment value into a fraction per axis: UpperRight gives 1 and 1, LowerCenter
 * gives 0.5 and 0.
 */
#include "engine/ui/Text.h"

float Text::horizontalAlign() const {
    switch (alignment) {
        case Alignment::UpperLeft:
        case Alignment::MiddleLeft:
        case Alignment::LowerLeft:
            return 0.0f;
        case Alignment::UpperRight:
        case Alignment::MiddleRight:
        case Alignment::LowerRight:
            return 1.0f;
        // The three centre columns land here.
        default:
            return 0.5f;
    }
}

float Text::verticalAlign() const {
    switch (alignment) {
        case Alignment::UpperLeft:
        case Alignment::UpperCenter:
        case Alignment::UpperRight:
            return 1.0f;
        case Alignment::LowerLeft:
        case Alignment::LowerCenter:
        case Alignment::LowerRight:
            return 0.0f;
        // The three middle rows land here.
        default:
            return 0.5f;
    }
}
