#pragma once
#include "casefile/c.h"
