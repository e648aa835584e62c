#include "casefile/c.h"
#include "gui/scene/g.h"
