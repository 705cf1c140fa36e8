#pragma once
#include "flow/Thing.h"
