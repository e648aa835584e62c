#include "post/w.h"
