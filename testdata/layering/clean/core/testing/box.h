#pragma once
#include "core/grid/uskService.h"
#include "core/tests/e_test.h"
