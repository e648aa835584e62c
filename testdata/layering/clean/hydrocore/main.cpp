// The program folder on core and the model folders.
#include "core/case/e.h"
#include "turbulence/t.h"
