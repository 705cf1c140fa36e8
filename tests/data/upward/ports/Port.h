#pragma once
#include "engine/Planted.h"
#include "flow/Thing.h"
