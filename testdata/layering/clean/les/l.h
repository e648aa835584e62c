#pragma once
#include "parall/f.h"
