#pragma once
#include "core/case/eState.h"
#include "core/grid/uskService.h"
