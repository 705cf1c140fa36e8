// A stitch taken from the pool and initialised: its cell, placement, tilt, material and colour.
#include "board/NodeGO.h"

#include <gtest/gtest.h>

#include "core/ObjectPool.h"
#include "engine/MeshRenderer.h"
#include "engine/Scene.h"

namespace {

TEST(NodeGOTest, InitPlacesAndDressesAPooledStitchWithoutCopyingItsMaterial) {
    Scene scene;
    scene.MakeCurrent();
    SceneObject* templateObject = scene.CreateObject("NodeGO");
    MeshRenderer* templateRenderer = templateObject->AddComponent<MeshRenderer>();
    // The template gets its own white material so that the checks below can tell a material handed
    // to Init from one carried over by the pooled copy.
    templateRenderer->sharedMaterial = MakeMaterial("template", Color(1.0f));
    NodeGO* templateNode = templateObject->AddComponent<NodeGO>();

    ObjectPool<NodeGO> pool(templateNode, 2);
    pool.InitSync();
    SceneObject* holder = scene.CreateObject("Holder");
    holder->transform()->SetLocalScale(Vector3(2.0f));
    NodeGO* node = pool.Instantiate(holder->transform());

    const MaterialPtr normal = MakeMaterial("normal", Color(0.2f, 0.3f, 0.4f, 1.0f));
    const Color grey(0.5f, 0.5f, 0.5f, 1.0f);
    // The cell numbers 3, 7 and 2 all differ, so a mix-up of x, y and index would fail the checks
    // that follow.
    node->Init(Vector3(0.3f, 0.0f, 0.6f), grey, 3, 7, 2, normal);

    EXPECT_EQ(node->x, 3);
    EXPECT_EQ(node->y, 7);
    EXPECT_EQ(node->index, 2);
    Transform* t = node->transform();
    EXPECT_EQ(t->localPosition(), Vector3(0.3f, 0.0f, 0.6f));
    EXPECT_EQ(t->localScale(), Vector3(1.0f)) << "the pool gave it the holder's scale 2; Init sets 1";
    const Quaternion tilt = QuaternionFromEuler(Vector3(190.0f, 90.0f, 0.0f));
    // q and -q describe one rotation, so the absolute dot product is compared with 1 instead of
    // the components.
    EXPECT_NEAR(std::abs(glm::dot(t->localRotation(), tilt)), 1.0f, 1e-5f);

    MeshRenderer* renderer = node->sceneObject()->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial, normal);
    // The grey has to be held by the renderer. Writing it into the material would recolour other
    // stitches that share it, and cloning the material would make this pointer differ.
    EXPECT_EQ(renderer->drawnMaterial(), normal.get()) << "no material of its own";
    EXPECT_EQ(renderer->color(), grey);
    EXPECT_EQ(normal->color, Color(0.2f, 0.3f, 0.4f, 1.0f)) << "the shared material is untouched";

    // A stitch without a renderer is still placed.
    SceneObject* bare = scene.CreateObject("Bare");
    // No MeshRenderer is added here, so Init has to skip the material and colour without giving up
    // the placement and the cell.
    NodeGO* bareNode = bare->AddComponent<NodeGO>();
    bareNode->Init(Vector3(1.0f), grey, 1, 2, 0, normal);
    EXPECT_EQ(bare->transform()->localPosition(), Vector3(1.0f));
    EXPECT_EQ(bareNode->y, 2);
}

}  // namespace
