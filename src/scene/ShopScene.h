#pragma once
// The shop's part of the game scene (ShopScene.cpp).
class Scene;
class SceneObject;

/// The ShopManager object with every skin, built with the managers (so that the other parts find
/// its skin lists while they are built).
void BuildShopManager(Scene& scene, SceneObject& game);
/// The shop screen and the shop button, on canvases of their own, wired into the ShopManager built
/// by BuildShopManager. Part of the interface.
void BuildShop(Scene& scene, SceneObject& game);
