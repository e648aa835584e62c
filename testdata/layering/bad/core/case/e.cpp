#include "e.h"

#include "../../compile/d.h"
#include "core/tests/e_test.h"
