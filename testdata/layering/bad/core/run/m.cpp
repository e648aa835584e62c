// The program's registration in core reaches a model folder.
#include "turbulence/t.h"
