#pragma once
#include "casefile/c.h"
#include "parall/f.h"
