#pragma once
#include "ftools/b.h"
