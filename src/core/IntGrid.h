#pragma once
#include <vector>

using IntGrid = std::vector<std::vector<int>>;
