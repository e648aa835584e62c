#pragma once
#include "core/case/e.h"
