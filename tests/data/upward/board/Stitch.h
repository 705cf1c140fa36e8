#pragma once
#include "app/desktop/Window.h"
