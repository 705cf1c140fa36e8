#include "board/NodeGO.h"

#include "platform/MeshRenderer.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"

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
    }
    t->SetLocalScale(Vector3(1.0f));
}

void NodeGO::ApplySelectedSkinMesh(MeshRenderer& renderer) {
    // TODO(shop): renderer.mesh = ShopManager::Instance()->patternSkinsMesh[selectedPattern], once
    // ShopManager exists. Until then a stitch keeps the mesh of its template.
}
