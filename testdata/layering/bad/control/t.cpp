#include "control/t.h"

#include "core/case/e.h"
