#include "compile/d.h"
#include "utility/k.h"
