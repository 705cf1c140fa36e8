#include "app/Runner.h"
#include "flow/Thing.h"
