#include "ftools/b.h"
#include "utility/k.h"
