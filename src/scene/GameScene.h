#pragma once
// Builds the whole game scene in code: managers, table and board, customers, interface, shop and
// effects. The same scene serves the window, the web page and the headless runner.
class Scene;
class SceneObject;

/// Builds every part under one inactive "Game" object, wires the parts together and then
/// activates it, so that components wake and enable in hierarchy order (the game manager first).
SceneObject* BuildGameScene(Scene& scene);

/// The same with only the parts the knit board lives in (managers, stage, board): no customers, no
/// interface, nothing wired. For tests of the board on its own.
SceneObject* BuildBoardScene(Scene& scene);
