#include "ftools/b.h"

#include "compile/d.h"
