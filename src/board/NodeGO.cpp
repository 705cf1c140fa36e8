#include "board/NodeGO.h"

#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "meta/ShopManager.h"

namespace {
const Vector3 kStitchTilt(190.0f, 90.0f, 0.0f);
}

void NodeGO::Init(const Vector3& position, const Color& color, int x, int y, int index,
                  const MaterialPtr& material) {
    MeshRenderer* renderer = sceneObject()->GetComponent<MeshRenderer>();
    if (renderer) ApplySelectedSkinMesh(*renderer);
    this->index = index;
    this->x = x;
    this->y = y;
    Transform* t = transform();
    t->SetLocalPosition(position);
    t->SetLocalEulerAngles(kStitchTilt);
    if (renderer) {
        renderer->SetSharedMaterial(material);
        renderer->SetColor(color);
        // The board under an earlier item may have left it undrawn while it showed the target.
        renderer->SetEnabled(true);
    }
    t->SetLocalScale(Vector3(1.0f));
}

void NodeGO::RemapReferences(const CloneMap& map) {
    // A clone's copied pointer would still name the template's symbol; the map swaps in the
    // clone's own.
    symbol = map.Remap(symbol);
}

void NodeGO::ApplySelectedSkinMesh(MeshRenderer& renderer) {
    // A selection outside the skin list (no skins built) keeps the template's mesh.
    const ShopManager* shop = ShopManager::Instance();
    const int selected = shop->selectedPattern;
    // With 3 skins, 0 to 2 pick a mesh, while -1 or 3 changes nothing.
    if (selected >= 0 && selected < static_cast<int>(shop->patternSkinsMesh.size()))
        renderer.mesh = shop->patternSkinsMesh[static_cast<size_t>(selected)];
}
