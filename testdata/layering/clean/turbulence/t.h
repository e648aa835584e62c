// A model folder on core.
#include "core/case/e.h"
