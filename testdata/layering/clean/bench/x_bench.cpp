#include "compile/d.h"
#include "core/e.h"
#include "gui/scene/g.h"
