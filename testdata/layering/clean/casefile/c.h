#pragma once
#include "ftools/b.h"
#include "os/a.h"
