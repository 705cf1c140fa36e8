/*
 * Turns each object into one line of text and appends it through Storage(), with an empty path
 * turning both calls into successful no-ops.
 */
#include "engine/JsonLinesFile.h"

#include "engine/Log.h"
#include "engine/SaveStorage.h"

bool JsonLinesFile::Append(const nlohmann::ordered_json& line) {
    if (filePath.empty()) return true;
    // Invalid UTF-8 is replaced, since dump would otherwise throw.
    return AppendText(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

bool JsonLinesFile::AppendText(std::string text) {
    if (filePath.empty()) return true;
    text += '\n';
    std::string failure;
    bool ok = Storage().Append(filePath, text, rotateAt, &failure);
    // Success with a failure text means the line was kept but something else went wrong, so it
    // warns yet returns true.
    if (ok && failure.empty()) return true;
    if (!reported) {
        reported = true;
        if (ok)
            LogWarning(filePath + ": " + failure + "; it goes on growing");
        else
            LogWarning(filePath + ": " + failure +
                       "; events are still reported but no longer kept in this file");
    }
    return ok;
}
