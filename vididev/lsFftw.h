// Arrays from FFTW's allocator, released with fftw_free.
#pragma once

#include <fftw3.h>

#include <memory>

namespace ls {

struct FftwFree {
  void operator()(void* p) const { fftw_free(p); }
};
template <class T>
using FftwArray = std::unique_ptr<T, FftwFree>;

}  // namespace ls
