#include "control/t.h"

#include "core/e.h"
