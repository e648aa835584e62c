// The special data of a test case, set item by item.
#pragma once

#include <cstddef>
#include <string>

#include "casefile/spedat.h"

namespace omtest {

// Sets the datum of the name; a datum set again replaces its row.
template <class T, class V>
void setItem(cf::SpeItems<T>& t, const std::string& n, V v) {
  for (std::size_t i = 0; i < t.names.size(); ++i)
    if (t.names[i] == n) {
      t.values[i] = T(v);
      return;
    }
  t.names.push_back(n);
  t.values.push_back(T(v));
}

}  // namespace omtest
