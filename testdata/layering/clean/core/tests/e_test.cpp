#include "core/e.h"

#include "les/l.h"
#include "les/tests/l_test.h"
