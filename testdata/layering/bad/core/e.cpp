#include "e.h"

#include "../compile/d.h"
