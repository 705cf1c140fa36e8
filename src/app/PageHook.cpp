/*
 * Turns one script line into a JSON array of output objects, and finds the screen point of a named
 * object. Command parses the line, lets Execute carry it out through SimInput or BuildDump, and
 * meanwhile swaps the output sink so that service reports land in the same array. Execute hands a
 * failure back as text, which Command appends as an error line after whatever was already
 * produced.
 */
#include "app/PageHook.h"

#include "app/SimCommand.h"
#include "app/SimDump.h"
#include "app/SimInput.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/UIRect.h"
#include "ports/LocalAdNetwork.h"
#include "ports/OutputEvents.h"
#include "ports/Services.h"

namespace {

using OrderedJson = nlohmann::ordered_json;

// An ordered_json object keeps insertion order, so setting the frame before copying the rest puts
// it first: {"dump":...} at frame 12 becomes {"frame":12,"dump":...}.
OrderedJson Framed(const OrderedJson& line) {
    OrderedJson framed;
    framed["frame"] = Time::frameCount;
    for (auto it = line.begin(); it != line.end(); ++it) framed[it.key()] = it.value();
    return framed;
}

// Carries the command out; "" when it worked, else what went wrong.
std::string Execute(Scene& scene, SimInput& input, const SimCommand& command, OrderedJson& lines) {
    using Kind = SimCommand::Kind;
    switch (command.kind) {
        case Kind::Wait:
        case Kind::Frames:
        case Kind::Until:
        case Kind::Quit:
            return "the page runs in real time: wait, frames, until and quit are for the runner";
        case Kind::Press:
        case Kind::Release:
        case Kind::Click:
        case Kind::Ads:
        case Kind::Ad:
            switch (input.Perform(command)) {
                case SimInput::Outcome::Done:
                    return "";
                case SimInput::Outcome::NoObject:
                    return std::string(SimInput::Verb(command.kind)) + ": no object named " +
                           EchoQuoted(command.name);
                case SimInput::Outcome::NotOfflineNetwork:
                    return "the installed ad network is not the offline one; it takes no ad commands";
                case SimInput::Outcome::NoAdShown:
                    return "no ad is on screen";
            }
            return "";
        case Kind::Dump:
            lines.push_back(Framed({{"dump", BuildDump(scene)}}));
            return "";
    }
    return "";
}

}  // namespace

std::optional<Vector2> PageHook::ScreenPoint(const std::string& name) {
    SceneObject* object = scene.Find(name);
    // An inactive object, itself or through a parent, counts as not found.
    if (!object || !object->activeInHierarchy()) return std::nullopt;
    // An interface element is answered from its own rectangle, so it needs no main camera.
    if (const UIRect* rect = object->GetComponent<UIRect>()) return rect->screenRect().center();
    const Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    const Vector3 p = camera->WorldToScreenPoint(object->transform()->position());
    return Vector2(p.x, p.y);
}

OrderedJson PageHook::Dump() {
    return BuildDump(scene);
}

OrderedJson PageHook::Command(std::string_view line) {
    OrderedJson lines = OrderedJson::array();
    const SimLine parsed = ParseSimLine(line);
    // A blank or '#' line gives an empty array, not an error.
    if (parsed.status == SimLine::Status::Skip) return lines;
    if (parsed.status == SimLine::Status::Error) {
        lines.push_back(Framed({{"error", parsed.error}}));
        return lines;
    }
    // What the command makes the services report (ads shown, analytics, sounds) is its output.
    OutputSink previous = SetOutputSink([&](const OutputLine& output) { lines.push_back(Framed(output)); });
    const std::string error = Execute(scene, input, parsed.command, lines);
    // The temporary sink refers to the local array, so the previous one must be back before this
    // returns.
    SetOutputSink(std::move(previous));
    if (!error.empty()) lines.push_back(Framed({{"error", error}}));
    return lines;
}
