#pragma once
#include "ftools/b.h"
#include "gui/common/h.h"
