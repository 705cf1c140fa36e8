/*
 * Passes a pulse's length to the browser through a small JavaScript function, then to the output
 * sink.
 */
#include "app/web/WebHaptics.h"

#include <emscripten.h>

#include "ports/OutputEvents.h"

// clang-format off
EM_JS(void, knit_vibrate, (int milliseconds), {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(milliseconds);
});
// clang-format on

void WebHaptics::Pulse(int milliseconds) {
    knit_vibrate(milliseconds);
    // Reported even where the browser cannot vibrate, as knit_vibrate returns no result.
    if (HasOutputSink()) EmitOutput({{"haptic", milliseconds}});
}
