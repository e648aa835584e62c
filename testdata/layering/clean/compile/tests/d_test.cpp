#include "compile/d.h"

#include "../d.h"
#include "ftools/tests/kvtest.h"
