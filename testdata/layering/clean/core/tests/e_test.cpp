#include "core/case/e.h"

#include "les/l.h"
#include "les/tests/l_test.h"
