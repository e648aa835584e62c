#include "core/base/acContext.h"
#include "core/case/e.h"
#include "core/equation/zState.h"
