#pragma once
// The shop table's look: the texture of the selected background skin (before the first frame and
// whenever a background is selected or won) and the colour of the current level (at the start of
// every normal level; bonus and challenge levels keep the last one). Works on its own renderer's
// material, so the shared table material is never changed.
#include "engine/Component.h"

struct Material;

class Table : public ComponentBase<Table> {
  public:
    void UpdateTableMaterial();
    void UpdateTableColor();

    void OnEnable() override;
    void Start() override;

  private:
    /// The own renderer's own material; null without a renderer.
    Material* OwnMaterial();
};
