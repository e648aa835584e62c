#include "d.h"

#include "core/e.h"
