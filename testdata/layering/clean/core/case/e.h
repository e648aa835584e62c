#pragma once
#include "casefile/c.h"
#include "les/l.h"
#include "parall/f.h"
