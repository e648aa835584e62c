#include "os/a.h"

#include <ftools/b.h>
