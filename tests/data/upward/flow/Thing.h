#pragma once
#include "engine/Planted.h"
