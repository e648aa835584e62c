#include "d.h"

#include <vector>

#include "ftools/b.h"
#include "mpi.h"
