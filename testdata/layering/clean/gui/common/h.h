#pragma once
#include "gui/scene/g.h"
