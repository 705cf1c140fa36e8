#include "engine/Planted.h"
#include "board/Stitch.h"
