/*
 * Keeps the shape in the object's own MeshRenderer, with no second copy here, and switches the
 * whole object on or off from that mesh and the colour-assist setting.
 */
#include "board/ColorSymbol.h"

#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "flow/GameManager.h"

namespace {
// Lets shape() return a reference to a null mesh that outlives the call when there is no renderer.
const MeshPtr kNone;
}

MeshRenderer* ColorSymbol::Renderer() {
    return sceneObject()->GetComponent<MeshRenderer>();
}

void ColorSymbol::Set(const MeshPtr& shape, const Color& ink) {
    if (MeshRenderer* renderer = Renderer()) {
        renderer->mesh = shape;
        renderer->SetColor(ink);
    }
    Apply(GameManager::Instance()->colorAssist);
}

void ColorSymbol::Apply(bool on) {
    MeshRenderer* renderer = Renderer();
    const bool shown = on && renderer && renderer->mesh;
    if (sceneObject()->activeSelf() != shown) sceneObject()->SetActive(shown);
}

const MeshPtr& ColorSymbol::shape() const {
    const MeshRenderer* renderer = sceneObject()->GetComponent<MeshRenderer>();
    return renderer ? renderer->mesh : kNone;
}
