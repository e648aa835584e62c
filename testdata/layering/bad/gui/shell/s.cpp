#include "compile/d.h"
#include "gui/postview/p.h"
