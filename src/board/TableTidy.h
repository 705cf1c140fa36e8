#pragma once
// Clears the table of the knitting tools when a level's customer is done, so the menu that follows
// shows only what works: the yarn balls, the needles and their strands go (a customer level puts
// its balls and needles away at its inspection; a bonus or challenge level has none, and its tools
// would otherwise stay on the table behind START). The next level's start shows them again.
#include "engine/Component.h"
#include "engine/Ref.h"

class NodeMatrix;
class Pattern;

class TableTidy : public ComponentBase<TableTidy> {
  public:
    Ref<Pattern> board;
    Ref<NodeMatrix> needles;

    void OnEnable() override;
    void HandleClientDone();
};
