#include "core/base/w.h"

#include "core/run/r.h"
