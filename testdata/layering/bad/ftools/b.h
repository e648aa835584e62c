#pragma once
#include "os/a.h"
