#include "engine/Planted.h"
#include "board/Stitch.h"
#include "ports/Port.h"
