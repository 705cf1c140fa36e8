#pragma once
#include "ports/Port.h"
#include "flow/Thing.h"
