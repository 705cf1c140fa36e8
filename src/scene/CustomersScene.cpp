// The customers: the "Customers" object with the customer controller, and five character models
// built from simple shapes under it, hidden until one is called to the table.
//
// A model faces its own +z (so the walks' 270 degrees face -x and 180 degrees face the player at
// -z). Its origin is at the hips; under it a "Rig" carries the body, the legs, the arms (pivots at
// the shoulders) and the head (pivot at the neck). The clips pose only the rig and its parts, so
// the walks can move the model itself.
#include "scene/CustomersScene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Animator.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "flow/Client.h"
#include "flow/CustomerController.h"
#include "scene/Primitives.h"
#include "scene/SceneParts.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Poses and clips

struct Pose {
    float bob = 0.0f;                    // rig up and down
    float lean = 0.0f;                   // rig tipped forwards, degrees
    float headPitch = 0.0f;              // nod (positive: down)
    float headYaw = 0.0f;                // shake
    float headRoll = 0.0f;               // tilt
    // An arm at rest hangs 4 degrees out from the body. A clip that leaves a field alone gets
    // these defaults, so in Talk the right arm simply stays at 4.
    float raiseL = 4.0f, raiseR = 4.0f;  // arms out sideways, degrees (180: straight up)
    float swingL = 0.0f, swingR = 0.0f;  // arms forwards/backwards, degrees
    // Degrees, positive forwards. ApplyPose negates swings and legs because a positive x-turn
    // would carry a hanging limb backwards, towards -z.
    float legL = 0.0f, legR = 0.0f;
};

// The angles a part was last turned to and the rotation that gave.
struct Turned {
    bool set = false;
    Vector3 euler{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

bool SameBits(const void* a, const void* b, size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// The same angles, to the bit, on a part whose rotation nobody changed since: the rotation they give
// is the one it has, and is not worked out again.
void SetEuler(SceneObject* part, Turned& last, float x, float y, float z) {
    if (!part) return;
    Transform* t = part->transform();
    const Vector3 euler(x, y, z);
    if (last.set && SameBits(&last.euler, &euler, sizeof euler) &&
        SameBits(&last.rotation, &t->localRotation(), sizeof last.rotation))
        return;
    t->SetLocalEulerAngles(euler);
    last = {true, euler, t->localRotation()};
}

// The parts a pose moves, as FindChild finds them by name under a model.
struct RigParts {
    static constexpr const char* kNames[] = {"Head", "ArmL", "ArmR", "LegL", "LegR"};
    const SceneObject* model = nullptr;
    uint64_t treeVersion = 0;
    SceneObject* rig = nullptr;
    SceneObject* part[5] = {};
    Turned turned[6];  // the rig's and the parts'

    void Find(SceneObject& of) {
        for (Turned& t : turned) t.set = false;
        model = &of;
        treeVersion = of.scene()->treeVersion();
        rig = of.FindChild("Rig");
        for (int i = 0; i < 5; ++i) part[i] = rig ? rig->FindChild(kNames[i]) : nullptr;
    }
    // Still what FindChild would give: the same model, the tree unchanged since (nothing created,
    // destroyed or moved) and the parts found still under their names.
    bool Holds(const SceneObject& of) const {
        if (model != &of || treeVersion != of.scene()->treeVersion()) return false;
        if (rig && rig->name != "Rig") return false;
        for (int i = 0; i < 5; ++i)
            if (part[i] && part[i]->name != kNames[i]) return false;
        return true;
    }
};

// The parts of the models a clip has posed, found once per model while the scene's tree stays
// the same (a clip is shared by every model of the controller).
using RigCache = std::vector<RigParts>;
// Models made again and again at new places would pile up: a handful is all a scene has. The
// room for them is taken when the clip is made, so that posing never allocates.
constexpr size_t kCachedModels = 8;

RigParts& PartsOf(SceneObject& model, RigCache& cache) {
    for (RigParts& parts : cache)
        if (parts.model == &model) {
            if (!parts.Holds(model)) parts.Find(model);
            return parts;
        }
    if (cache.size() >= kCachedModels) cache.clear();
    cache.emplace_back().Find(model);
    return cache.back();
}

void ApplyPose(RigParts& parts, const Pose& p) {
    SceneObject* rig = parts.rig;
    if (!rig) return;
    rig->transform()->SetLocalPosition(Vector3(0.0f, p.bob, 0.0f));
    SetEuler(rig, parts.turned[5], p.lean, 0.0f, 0.0f);
    SetEuler(parts.part[0], parts.turned[0], p.headPitch, p.headYaw, p.headRoll);
    // The left arm hangs at +x (positive z-turns lift it out), the right one at -x.
    SetEuler(parts.part[1], parts.turned[1], -p.swingL, 0.0f, p.raiseL);
    SetEuler(parts.part[2], parts.turned[2], -p.swingR, 0.0f, -p.raiseR);
    SetEuler(parts.part[3], parts.turned[3], -p.legL, 0.0f, 0.0f);
    SetEuler(parts.part[4], parts.turned[4], -p.legR, 0.0f, 0.0f);
}

// 0 -> 1 over [a, b], smoothly.
float Ramp(float t, float a, float b) {
    // Needs b > a, since equal bounds would divide by zero. Times outside the range are clamped to
    // 0 or 1. Ramp(0.05, 0, 0.2) has u = 0.25 and gives 0.0625 * 2.5 = 0.156, a slow start;
    // halfway through the range it gives exactly 0.5.
    const float u = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return u * u * (3.0f - 2.0f * u);
}

// Up over the first `in` seconds, down over the last `out` seconds of a clip of `length`.
float Envelope(float t, float length, float in, float out) {
    // Being 0 at both ends, it lets a one-shot clip start and finish close to the resting pose, so
    // there is no visible jump into the next state. It reaches 1 only if in + out fits in the
    // length: with 1.2, 0.15 and 0.25 it holds 1 from 0.15 to 0.95 seconds.
    return Ramp(t, 0.0f, in) * (1.0f - Ramp(t, length - out, length));
}

AnimationClip Clip(const char* name, float length, bool loop, Pose (*pose)(float t)) {
    AnimationClip clip;
    clip.name = name;
    clip.length = length;
    clip.loop = loop;
    auto cache = std::make_shared<RigCache>();
    cache->reserve(kCachedModels);
    clip.sample = [pose, cache](SceneObject& model, float t) { ApplyPose(PartsOf(model, *cache), pose(t)); };
    return clip;
}

Pose IdlePose(float t) {
    Pose p;
    p.bob = 0.015f * std::sin(2.0f * kPi * t / 2.4f);
    p.headYaw = 4.0f * std::sin(2.0f * kPi * t / 4.8f);
    // The arms drift between 3 and 7 degrees in the same 2.4 second rhythm as the bob, which reads
    // as breathing.
    p.raiseL = p.raiseR = 5.0f + 2.0f * std::sin(2.0f * kPi * t / 2.4f);
    return p;
}

// One sine drives the whole gait. At t = 0.125 s is 1: the left arm is 28 degrees forwards, the
// left leg 25 back and the right leg 25 forwards, so arms and legs on one side oppose each other.
// The absolute value in the bob gives two bounces per cycle, one for each step. The period must
// equal the length given to the Walk clip in BuildCustomerAnimator, or the loop would jump.
Pose WalkPose(float t) {
    constexpr float step = 0.5f;  // one left and one right step
    const float s = std::sin(2.0f * kPi * t / step);
    Pose p;
    p.bob = 0.07f * std::fabs(s);
    p.lean = 4.0f;
    p.headRoll = 3.0f * s;
    p.swingL = 28.0f * s;
    p.swingR = -28.0f * s;
    p.legL = -25.0f * s;
    p.legR = 25.0f * s;
    return p;
}

Pose WavePose(float t) {
    const float up = Envelope(t, CustomerLayout::kWaveSeconds, 0.2f, 0.2f);
    Pose p;
    // With the envelope at 1 the right arm swings between 124 and 160 degrees, two and a half
    // times a second. The swing is scaled by the envelope too, so it grows and fades with the
    // lift.
    p.raiseR = 4.0f + up * (138.0f + 18.0f * std::sin(2.0f * kPi * t * 2.5f));
    p.headRoll = -8.0f * up;
    p.bob = 0.02f * up;
    return p;
}

Pose TalkPose(float t) {
    // The 1.2 repeats the length of the Talk clip in BuildCustomerAnimator. The two must change
    // together, or the gesture would be cut off or end early.
    const float on = Envelope(t, 1.2f, 0.15f, 0.25f);
    Pose p;
    p.headPitch = 7.0f * std::sin(2.0f * kPi * t * 1.6f) * on;
    p.raiseL = 5.0f + 22.0f * on;
    p.swingL = (30.0f + 12.0f * std::sin(2.0f * kPi * t * 1.6f)) * on;
    return p;
}

// A slump with a head shake: the envelope lowers and tips the rig while the head turns up to 22
// degrees to either side, twice a second. The arms stay at 2 degrees, closer to the body than at
// rest.
Pose LosePose(float t) {
    const float on = Envelope(t, CustomerLayout::kReactionSeconds, 0.2f, 0.25f);
    Pose p;
    p.bob = -0.06f * on;
    p.lean = 8.0f * on;
    p.headPitch = 14.0f * on;
    p.headYaw = 22.0f * std::sin(2.0f * kPi * t * 2.0f) * on;
    p.raiseL = p.raiseR = 2.0f;
    return p;
}

Pose WinPose(float t) {
    const float on = Envelope(t, CustomerLayout::kReactionSeconds, 0.2f, 0.25f);
    Pose p;
    // At full strength the head swings between -14 and 2 degrees, a nod around a slightly raised
    // head.
    p.headPitch = -6.0f * on + 8.0f * std::sin(2.0f * kPi * t * 2.0f) * on;
    p.raiseR = 4.0f + 80.0f * on;
    p.swingR = 35.0f * on;
    p.bob = 0.02f * on;
    return p;
}

Pose YesPose(float t) {
    const float on = Envelope(t, CustomerLayout::kReactionSeconds, 0.15f, 0.25f);
    Pose p;
    // The absolute value turns a 0.65 second sine into a hop every 0.325 seconds, up to 0.22 high
    // and never below the resting height.
    p.bob = 0.22f * std::fabs(std::sin(2.0f * kPi * t / 0.65f)) * on;
    p.raiseL = p.raiseR = 4.0f + 150.0f * on;
    p.headPitch = -10.0f * on;
    p.legL = p.legR = 10.0f * on;
    return p;
}

AnimatorTransition OnTrigger(const char* from, const char* trigger, const char* to) {
    AnimatorTransition t;
    t.from = from;
    t.trigger = trigger;
    t.to = to;
    return t;
}

// A transition taken when the clip of the `from` state runs out, with no trigger. It suits the
// clips that don't loop.
AnimatorTransition AtEnd(const char* from, const char* to) {
    AnimatorTransition t;
    t.from = from;
    t.atEnd = true;
    t.to = to;
    return t;
}

// ---------------------------------------------------------------------------------------------
// Textures

Color Mix(const Color& a, const Color& b, float k) {
    // k is clamped, so a factor outside 0..1 gives one of the two colours and never overshoots.
    // Alpha is blended along with the other channels.
    return a + (b - a) * std::clamp(k, 0.0f, 1.0f);
}

float Sq(float v) {
    return v * v;
}

// Inside an ellipse around (cx, cy) with radii (rx, ry).
bool InEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    return Sq((x - cx) / rx) + Sq((y - cy) / ry) <= 1.0f;
}

// Near the parabola y = cy + k (x - cx)^2 for |x - cx| <= half, within `thick`.
bool OnArc(float x, float y, float cx, float cy, float k, float half, float thick) {
    // The distance is measured straight up and down, so a steep part of an arc looks thinner than
    // its middle. A positive k turns the ends up, as in a smile; a negative k turns them down.
    if (std::fabs(x - cx) > half) return false;
    return std::fabs(y - (cy + k * Sq(x - cx))) <= thick;
}

// Near the segment a-b within `thick`.
bool OnSegment(float x, float y, Vector2 a, Vector2 b, float thick) {
    const Vector2 ab = b - a, ap = Vector2(x, y) - a;
    // h is the nearest point's place along the segment. Clamping it to 0..1 gives the stroke round
    // ends; a and b must differ, or the division is by zero.
    const float h = std::clamp(glm::dot(ap, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(ap - ab * h) <= thick;
}

const Color kInk = Color32(52, 36, 44);
const Color kMouthInside = Color32(150, 40, 60);
const Color kTongue = Color32(236, 110, 120);
const Color kWhite = Color32(255, 255, 255);
const Color kBlush = Color32(255, 140, 150);
const Color kTear = Color32(110, 190, 255);

// The colour of the face at (x, y): the head seen from the front, x to the viewer's right and y up,
// both -1..1 across the head.
Color FacePixel(float x, float y, Client::ClientExpression exp, Color skin, int variant) {
    using E = Client::ClientExpression;
    // Every feature lies within this box.
    if (std::fabs(x) > 0.62f || y > 0.45f || y < -0.5f) return skin;
    // Features are painted over one another in the order below, and the last one that covers the
    // point wins. The order therefore matters: glasses go over eyes and the moustache over the
    // mouth. A new feature must also fit in the box tested above, or it is cut off.
    Color c = skin;
    // The eye centre is shared by the cheeks, brows, glasses and tear, so moving it moves those
    // with it.
    const float eyeX = 0.30f, eyeY = 0.12f;

    // Cheeks.
    if (exp != E::Sad && (InEllipse(x, y, eyeX + 0.12f, -0.12f, 0.13f, 0.08f) ||
                          InEllipse(x, y, -eyeX - 0.12f, -0.12f, 0.13f, 0.08f)))
        c = Mix(c, kBlush, exp == E::Happy ? 0.7f : 0.4f);
    // Freckles.
    if (variant == 2) {
        const Vector2 dots[] = {{0.34f, -0.06f},  {0.42f, -0.02f},  {0.38f, -0.13f},
                                {-0.34f, -0.06f}, {-0.42f, -0.02f}, {-0.38f, -0.13f}};
        for (const Vector2& d : dots)
            if (InEllipse(x, y, d.x, d.y, 0.018f, 0.018f)) c = Mix(c, Color32(170, 100, 70), 0.8f);
    }

    for (float side : {-1.0f, 1.0f}) {
        const float ex = side * eyeX;
        if (exp == E::Happy) {
            // Closed, smiling eyes.
            if (OnArc(x, y, ex, eyeY + 0.05f, -4.5f, 0.09f, 0.022f)) c = kInk;
        } else {
            const float ry = exp == E::Sad ? 0.1f : 0.12f;
            if (InEllipse(x, y, ex, eyeY, 0.085f, ry)) c = kInk;
            // The highlight is shifted to the same side in both eyes, not mirrored, as if one
            // light fell on them. It has to come after the dark ellipse, which would cover it.
            if (InEllipse(x, y, ex + 0.025f, eyeY + 0.04f, 0.024f, 0.028f)) c = kWhite;
        }
        if (exp == E::Sad) {
            // Brows up towards the middle.
            if (OnSegment(x, y, {ex + side * 0.09f, eyeY + 0.15f}, {ex - side * 0.07f, eyeY + 0.22f}, 0.018f))
                c = kInk;
        }
        if (variant == 1) {
            // Round glasses.
            const float d = std::sqrt(Sq(x - ex) + Sq(y - eyeY));
            // A ring between 0.134 and 0.166 from the eye centre. The eye reaches at most 0.12, so
            // the frame doesn't touch it.
            if (std::fabs(d - 0.15f) < 0.016f) c = Color32(60, 60, 80);
        }
    }
    // The bridge spans the gap between the rings: the eye centre at 0.30 less the ring radius of
    // 0.15 gives 0.15 on either side.
    if (variant == 1 && OnSegment(x, y, {-0.15f, eyeY}, {0.15f, eyeY}, 0.014f)) c = Color32(60, 60, 80);
    if (exp == E::Sad && InEllipse(x, y, eyeX, eyeY - 0.19f, 0.03f, 0.05f)) c = kTear;

    // Mouth.
    switch (exp) {
        case E::Sad:
            // With k negative the corners hang: the line is at -0.30 in the middle and about
            // -0.343 at x = 0.14.
            if (OnArc(x, y, 0.0f, -0.30f, -2.2f, 0.14f, 0.022f)) c = kInk;
            break;
        case E::OK:
            // With k positive the corners rise slightly, from -0.32 in the middle to -0.284 at x =
            // 0.15.
            if (OnArc(x, y, 0.0f, -0.32f, 1.6f, 0.15f, 0.022f)) c = kInk;
            break;
        case E::Happy:
            // An open smile: the lower half of an ellipse, tongue at the bottom.
            if (y <= -0.24f && InEllipse(x, y, 0.0f, -0.24f, 0.19f, 0.17f)) {
                c = InEllipse(x, y, 0.0f, -0.41f, 0.11f, 0.07f) ? kTongue : kMouthInside;
                // Only y up to -0.24 gets here, so this inks the strip from -0.26 to -0.24 as the
                // upper lip. It comes after the fill so that it stays on top.
                if (std::fabs(y + 0.24f) < 0.02f) c = kInk;
            }
            break;
    }
    // A moustache over every mouth.
    if (variant == 3 &&
        (InEllipse(x, y, 0.08f, -0.19f, 0.09f, 0.04f) || InEllipse(x, y, -0.08f, -0.19f, 0.09f, 0.04f)))
        c = Color32(95, 60, 40);
    return c;
}

}  // namespace

// Idle is the start state. A Wave trigger plays Wave, then Talk, then Idle by clip ends alone; a
// reaction trigger plays its clip and also ends in Idle. No transition here leads into Walk from
// another state, so walking takes a direct change of state. States and transitions are joined by
// name, so renaming a clip means renaming it in the transitions too.
AnimatorControllerPtr BuildCustomerAnimator() {
    using namespace CustomerLayout;
    auto controller = std::make_shared<AnimatorController>();
    controller->name = "Customer";
    controller->states.push_back(Clip("Idle", 2.4f, true, IdlePose));
    controller->states.push_back(Clip("Walk", 0.5f, true, WalkPose));
    controller->states.push_back(Clip("Wave", kWaveSeconds, false, WavePose));
    AnimationClip talk = Clip("Talk", 1.2f, false, TalkPose);
    // The event goes on the local clip before the push, because the states list receives a copy.
    talk.events.push_back({kConversationEndAt, "ConversationEnd"});
    controller->states.push_back(talk);
    struct Reaction {
        const char* name;
        Pose (*pose)(float);
    };
    for (const Reaction& r :
         {Reaction{"Lose", LosePose}, Reaction{"Win", WinPose}, Reaction{"Yes", YesPose}}) {
        // The three reactions share one length and one leaving event, so a customer leaves at the
        // same moment of the clip whatever the outcome.
        AnimationClip reaction = Clip(r.name, kReactionSeconds, false, r.pose);
        reaction.events.push_back({kCharacterLeaveAt, "CharacterLeave"});
        controller->states.push_back(reaction);
    }

    auto& tr = controller->transitions;
    // Wave can interrupt walking, standing or talking. The reactions have no such transition, so a
    // greeting doesn't cut into them.
    tr.push_back(OnTrigger("Walk", "Wave", "Wave"));
    tr.push_back(OnTrigger("Idle", "Wave", "Wave"));
    tr.push_back(OnTrigger("Talk", "Wave", "Wave"));
    for (const char* reaction : {"Lose", "Win", "Yes"}) {
        // A walking model takes no reaction: the trigger is used up and the walk goes on.
        tr.push_back(OnTrigger("Walk", reaction, "Walk"));
        for (const char* standing : {"Idle", "Talk", "Wave"})
            tr.push_back(OnTrigger(standing, reaction, reaction));
    }
    tr.push_back(AtEnd("Wave", "Talk"));
    tr.push_back(AtEnd("Talk", "Idle"));
    for (const char* reaction : {"Lose", "Win", "Yes"}) tr.push_back(AtEnd(reaction, "Idle"));
    controller->defaultState = "Idle";
    return controller;
}

// Paints a face for a sphere's texture coordinates: each texel is turned into a direction on the
// unit sphere, and the x and y of that direction are looked up in FacePixel. Seen from the front
// the features therefore keep their drawn shape instead of being stretched by the sphere mapping.
TexturePtr BuildFaceTexture(Client::ClientExpression exp, Color skin, int variant) {
    constexpr int w = 256, h = 128, ss = 2;
    // The texture starts filled with skin, which is what the texels skipped below keep.
    auto texture = std::make_shared<Texture>(std::string("Face") + ClientExpressionName(exp), w, h, skin);
    // The point of the unit sphere at texture coordinates (u, v); texture rows run from the top
    // (v = 1, the top of the head).
    auto direction = [](float u, float v) {
        // theta runs once around the head, and u = 0.25 gives 90 degrees, the +z direction. phi is
        // 0 at the top of the head and pi at the bottom.
        const float theta = 2.0f * kPi * u, phi = kPi * (1.0f - v);
        return Vector3(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
    };
    // Only the front quarter of u (around +z, u = 0.25) can hold a feature; the rest stays skin.
    for (int py = 0; py < h; ++py) {
        // Columns 24 to 103 of 256, centred on u = 0.25.
        for (int px = w * 3 / 32; px < w * 13 / 32; ++px) {
            const Vector3 centre = direction((px + 0.5f) / w, 1.0f - (py + 0.5f) / h);
            // Skips texels too far round the side. No feature is lost: at the corner of
            // FacePixel's box, x = 0.62 and y = 0.5, z is still about 0.60.
            if (centre.z < 0.5f) continue;
            Color sum(0.0f);
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const Vector3 d =
                        direction((px + (sx + 0.5f) / ss) / w, 1.0f - (py + (sy + 0.5f) / ss) / h);
                    // Seen from the front (+z), the viewer's right is +x.
                    sum += FacePixel(d.x, d.y, exp, skin, variant);
                }
            // The average of 2 x 2 samples taken inside the texel, which softens the edges that
            // FacePixel draws hard.
            texture->SetPixel(px, py, sum / float(ss * ss));
        }
    }
    return texture;
}

TexturePtr BuildBodyTexture(Color base, Color band, int variant) {
    constexpr int size = kBodyTexturePixels;
    auto texture = std::make_shared<Texture>("Sweater", size, size, base);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            bool inBand = false;
            switch (variant % 3) {
                case 0:  // two stripes across the chest and a ribbed hem
                    inBand = (y >= 14 && y < 20) || (y >= 26 && y < 30) || y >= 58;
                    break;
                case 1: {  // a zigzag band
                    const int zig = std::abs((x % 12) - 6);
                    inBand = y >= 18 + zig && y < 24 + zig;
                    inBand = inBand || y >= 58;
                    break;
                }
                default: {  // a row of diamonds
                    const int dx = std::abs((x % 16) - 8), dy = std::abs(y - 22);
                    inBand = dx + dy <= 6 || y >= 58;
                    break;
                }
            }
            Color c = inBand ? band : base;
            // The fine grain of knitted V-stitches: a V in every 4 x 4 cell.
            const int cx = x % 4, cy = y % 4;
            const bool vee = (cx == cy / 2) || (cx == 3 - cy / 2);
            c = Mix(c, c * 0.82f, vee ? 0.0f : 0.6f);
            c.a = 1.0f;
            texture->SetPixel(x, y, c);
        }
    }
    texture->repeat = true;
    return texture;
}

namespace {

// ---------------------------------------------------------------------------------------------
// Models

enum class Headwear { Bun, Beanie, LongHair, Bowler, Pigtails };

struct CustomerLook {
    const char* name;
    float scale;  // whole model
    float girth;  // torso width
    // hat is read only for the beanie and the bowler; the other looks carry black there as a
    // filler. band colours the sweater pattern and also the pompom, hat band and bows.
    Color skin, sweater, band, legs, hair, hat;
    Headwear headwear;
    int faceVariant;  // 0 plain, 1 glasses, 2 freckles, 3 moustache
    // Picks the pattern in BuildBodyTexture: 0 stripes, 1 zigzag, 2 diamonds.
    int sweaterVariant;
};

// The row order becomes the order of the controller's client list. Extra rows would not compile,
// but too few would leave looks with a null name, which BuildCustomer cannot turn into a string.
const CustomerLook kLooks[CustomerLayout::kCustomerCount] = {
    {"Customer Granny", 0.95f, 1.08f, Color32(250, 214, 190), Color32(176, 132, 214), Color32(250, 240, 255),
     Color32(90, 80, 120), Color32(225, 225, 232), Color32(0, 0, 0), Headwear::Bun, 1, 0},
    {"Customer Boy", 0.9f, 0.92f, Color32(236, 186, 150), Color32(255, 150, 60), Color32(255, 236, 120),
     Color32(60, 90, 150), Color32(110, 70, 40), Color32(60, 170, 160), Headwear::Beanie, 2, 1},
    {"Customer Lady", 1.02f, 0.95f, Color32(198, 140, 105), Color32(90, 190, 120), Color32(240, 250, 230),
     Color32(70, 60, 60), Color32(60, 36, 26), Color32(0, 0, 0), Headwear::LongHair, 0, 2},
    {"Customer Gentleman", 1.08f, 1.0f, Color32(245, 200, 170), Color32(70, 120, 200), Color32(230, 80, 80),
     Color32(50, 50, 60), Color32(95, 60, 40), Color32(45, 45, 55), Headwear::Bowler, 3, 0},
    {"Customer Girl", 0.88f, 0.9f, Color32(255, 222, 200), Color32(255, 130, 170), Color32(255, 255, 255),
     Color32(120, 90, 170), Color32(240, 180, 80), Color32(0, 0, 0), Headwear::Pigtails, 0, 2},
};

// The five models are built from the same few shapes (one face sphere, one hand, one shoe for
// all): a part's mesh that is the same as one made before is dropped for that one.
class Shapes {
  public:
    MeshPtr Share(MeshPtr mesh) {
        for (const MeshPtr& made : kept)
            if (Same(*made, *mesh)) return made;
        kept.push_back(mesh);
        return mesh;
    }

  private:
    static bool Same(const Mesh& a, const Mesh& b) {
        return a.convex == b.convex && a.vertices.size() == b.vertices.size() &&
               a.indices.size() == b.indices.size() &&
               std::memcmp(a.vertices.data(), b.vertices.data(), a.vertices.size() * sizeof(Vertex)) == 0 &&
               std::memcmp(a.indices.data(), b.indices.data(), a.indices.size() * sizeof(uint32_t)) == 0;
    }
    std::vector<MeshPtr> kept;
};

MaterialPtr Cloth(const std::string& name, Color color, float softness = 0.8f) {
    MaterialPtr m = MakeMaterial(name, color);
    m->softness = softness;
    return m;
}

// Position, euler angles and scale are relative to the parent. Without a mesh the object gets no
// renderer and serves only as a joint, which is how Pivot uses it.
SceneObject* Part(Scene& scene, SceneObject* parent, const char* name, const MeshPtr& mesh,
                  const MaterialPtr& material, const Vector3& position, const Vector3& euler = Vector3(0.0f),
                  const Vector3& scale = Vector3(1.0f)) {
    SceneObject* part = scene.CreateObject(name, parent->transform());
    part->transform()->SetLocalPosition(position);
    part->transform()->SetLocalEulerAngles(euler);
    part->transform()->SetLocalScale(scale);
    if (mesh) {
        auto* renderer = part->AddComponent<MeshRenderer>();
        renderer->mesh = mesh;
        renderer->sharedMaterial = material;
    }
    return part;
}

SceneObject* Pivot(Scene& scene, SceneObject* parent, const char* name, const Vector3& position) {
    return Part(scene, parent, name, nullptr, nullptr, position);
}

// Hair over the top and back of the head, leaving the face: a flattened sphere set up and back.
void HairCap(Scene& scene, Shapes& shapes, SceneObject* head, const MaterialPtr& hair, float r,
             float height = 0.8f) {
    Part(scene, head, "Hair", shapes.Share(Primitives::Sphere(r * 1.08f, 32, 18)), hair,
         Vector3(0.0f, r * 1.24f, -r * 0.16f), Vector3(-5.0f, 0.0f, 0.0f), Vector3(1.0f, height, 0.95f));
}

void BuildHeadwear(Scene& scene, Shapes& shapes, SceneObject* head, const CustomerLook& look, float r) {
    const MaterialPtr hair = Cloth("Hair", look.hair, 0.7f);
    const Vector3 top(0.0f, r, 0.0f);  // the head's centre is at (0, r, 0) of the head pivot
    switch (look.headwear) {
        case Headwear::Bun:
            HairCap(scene, shapes, head, hair, r);
            Part(scene, head, "Bun", shapes.Share(Primitives::Sphere(r * 0.42f, 12, 8)), hair,
                 top + Vector3(0, r * 0.95f, -r * 0.35f));
            break;
        case Headwear::Beanie: {
            const MaterialPtr hat = Cloth("Beanie", look.hat);
            Part(scene, head, "Hat", shapes.Share(Primitives::Sphere(r * 1.07f, 16, 10)), hat,
                 top + Vector3(0, 0.2f, -0.04f), Vector3(0.0f), Vector3(1.0f, 0.62f, 1.0f));
            Part(scene, head, "HatBrim", shapes.Share(Primitives::Torus(r * 0.98f, r * 0.12f, 16, 6)), hat,
                 top + Vector3(0, 0.2f, 0.0f), Vector3(-8.0f, 0.0f, 0.0f));
            Part(scene, head, "PomPom", shapes.Share(Primitives::Sphere(r * 0.26f, 10, 6)),
                 Cloth("PomPom", look.band), top + Vector3(0, 0.2f + r * 0.66f, -0.02f));
            Part(scene, head, "Hair", shapes.Share(Primitives::Sphere(r * 0.5f, 10, 6)), hair,
                 top + Vector3(0.06f, 0.16f, r * 0.84f), Vector3(0.0f), Vector3(1.1f, 0.3f, 0.45f));
            break;
        }
        case Headwear::LongHair:
            HairCap(scene, shapes, head, hair, r);
            Part(scene, head, "HairBack",
                 shapes.Share(Primitives::RoundedBox(Vector3(r * 1.9f, r * 1.9f, r * 0.5f), r * 0.2f)), hair,
                 top + Vector3(0, -r * 0.5f, -r * 0.72f));
            break;
        case Headwear::Bowler: {
            const MaterialPtr hat = Cloth("Bowler", look.hat, 0.3f);
            HairCap(scene, shapes, head, hair, r);
            Part(scene, head, "HatCrown", shapes.Share(Primitives::Sphere(r * 0.82f, 16, 8)), hat,
                 top + Vector3(0, r * 0.68f, 0), Vector3(0.0f), Vector3(1.0f, 0.8f, 1.0f));
            Part(scene, head, "HatBrim", shapes.Share(Primitives::Cylinder(r * 1.25f, 0.04f, 20)), hat,
                 top + Vector3(0, r * 0.6f, 0));
            Part(scene, head, "HatBand", shapes.Share(Primitives::Cylinder(r * 0.83f, 0.07f, 20)),
                 Cloth("HatBand", look.band), top + Vector3(0, r * 0.68f, 0));
            break;
        }
        case Headwear::Pigtails:
            HairCap(scene, shapes, head, hair, r);
            for (float side : {-1.0f, 1.0f}) {
                Part(scene, head, side > 0 ? "PigtailL" : "PigtailR",
                     shapes.Share(Primitives::Sphere(r * 0.36f, 10, 8)), hair,
                     top + Vector3(side * r * 1.02f, -r * 0.15f, -r * 0.1f), Vector3(0.0f),
                     Vector3(0.8f, 1.25f, 0.8f));
                Part(scene, head, side > 0 ? "BowL" : "BowR",
                     shapes.Share(Primitives::Sphere(r * 0.16f, 8, 6)), Cloth("Bow", look.band),
                     top + Vector3(side * r * 0.92f, r * 0.22f, -r * 0.05f));
            }
            break;
    }
}

Client* BuildCustomer(Scene& scene, Shapes& shapes, SceneObject& parent, const CustomerLook& look,
                      const AnimatorControllerPtr& animator) {
    SceneObject* model = scene.CreateObject(look.name, parent.transform());
    model->transform()->SetLocalScale(Vector3(look.scale));

    // Each model has its own face and body materials, so the one at the table and one walking off
    // can show different faces at the same time.
    const MaterialPtr face = Cloth(std::string(look.name) + " Face", Color(1.0f), 0.5f);
    const MaterialPtr body = Cloth(std::string(look.name) + " Body", Color(1.0f), 0.85f);
    const MaterialPtr skin = Cloth("Skin", look.skin, 0.5f);
    const MaterialPtr legs = Cloth("Trousers", look.legs, 0.6f);

    SceneObject* rig = Pivot(scene, model, "Rig", Vector3(0.0f));
    const float g = look.girth;
    const float torsoHeight = 1.3f, shoulderY = 0.62f, neckY = 0.75f;
    Part(scene, rig, "Body", shapes.Share(Primitives::Frustum(0.55f * g, 0.40f * g, torsoHeight, 16)), body,
         Vector3(0.0f, neckY - torsoHeight * 0.5f, 0.0f));
    Part(scene, rig, "Collar", shapes.Share(Primitives::Torus(0.24f, 0.06f, 14, 6)), body,
         Vector3(0.0f, neckY, 0.0f));

    for (float side : {1.0f, -1.0f}) {
        SceneObject* arm =
            Pivot(scene, rig, side > 0 ? "ArmL" : "ArmR", Vector3(side * 0.47f * g, shoulderY, 0.0f));
        Part(scene, arm, "Sleeve", shapes.Share(Primitives::Frustum(0.1f, 0.13f, 0.62f, 10)), body,
             Vector3(0.0f, -0.31f, 0.0f));
        Part(scene, arm, "Hand", shapes.Share(Primitives::Sphere(0.11f, 10, 6)), skin,
             Vector3(0.0f, -0.68f, 0.0f));
        SceneObject* leg =
            Pivot(scene, rig, side > 0 ? "LegL" : "LegR", Vector3(side * 0.22f * g, -0.55f, 0.0f));
        Part(scene, leg, "Trouser", shapes.Share(Primitives::Cylinder(0.15f, 0.7f, 10)), legs,
             Vector3(0.0f, -0.35f, 0.0f));
        Part(scene, leg, "Shoe", shapes.Share(Primitives::RoundedBox(Vector3(0.22f, 0.12f, 0.34f), 0.05f)),
             Cloth("Shoe", look.legs * 0.6f), Vector3(0.0f, -0.72f, 0.06f));
    }

    const float r = 0.42f;
    SceneObject* head = Pivot(scene, rig, "Head", Vector3(0.0f, neckY + 0.02f, 0.0f));
    Part(scene, head, "Face", shapes.Share(Primitives::Sphere(r, 32, 20)), face, Vector3(0.0f, r, 0.0f));
    Part(scene, head, "Nose", shapes.Share(Primitives::Sphere(r * 0.13f, 8, 6)), skin,
         Vector3(0.0f, r * 0.95f, r * 0.98f));
    BuildHeadwear(scene, shapes, head, look, r);

    auto* client = model->AddComponent<Client>();
    for (Client::ClientExpression exp :
         {Client::ClientExpression::Sad, Client::ClientExpression::OK, Client::ClientExpression::Happy})
        // A face is drawn when the customer first shows it.
        client->faceExpressionList.push_back(
            Texture::Deferred(std::string("Face") + ClientExpressionName(exp), 256, 128,
                              [exp, skin = look.skin, variant = look.faceVariant] {
                                  return BuildFaceTexture(exp, skin, variant);
                              }));
    client->faceMaterial = face;
    client->bodyMaterial = body;
    // So is the sweater: five customers are built, one walks in at a time.
    client->bodyTexture =
        Texture::Deferred("Sweater", kBodyTexturePixels, kBodyTexturePixels,
                          [sweater = look.sweater, band = look.band, variant = look.sweaterVariant] {
                              return BuildBodyTexture(sweater, band, variant);
                          });
    client->SetClientExpression(Client::ClientExpression::OK);

    model->AddComponent<Animator>()->controller = animator;
    model->SetActive(false);
    return client;
}

}  // namespace

void BuildCustomers(Scene& scene, SceneObject& game) {
    SceneObject* customers = scene.CreateObject("Customers", game.transform());
    auto* controller = customers->AddComponent<CustomerController>();
    controller->walkInFromPosition = CustomerLayout::kWalkInFrom;
    controller->walkInToPosition = CustomerLayout::kTableSpot;
    controller->walkOutToPosition = CustomerLayout::kWalkOutTo;

    const AnimatorControllerPtr animator = BuildCustomerAnimator();
    Shapes shapes;
    for (const CustomerLook& look : kLooks) {
        Client* client = BuildCustomer(scene, shapes, *customers, look, animator);
        client->sceneObject()->transform()->SetPosition(CustomerLayout::kWalkInFrom);
        controller->clientList.push_back(client);
    }
}
