#include "d.h"

#include "core/case/e.h"
