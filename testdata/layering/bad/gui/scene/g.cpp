#include "gui/common/h.h"
