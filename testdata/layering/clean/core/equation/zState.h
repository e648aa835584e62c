#pragma once
#include "core/case/eState.h"
