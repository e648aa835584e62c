#pragma once
#include "core/base/acContext.h"
