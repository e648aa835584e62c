#include "ftools/b.h"
#include "newlib/n.h"
