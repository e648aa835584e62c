#include "compile/d.h"
#include "core/case/e.h"
#include "gui/scene/g.h"
