// Fuzz target of the compiled-case reader's line rules: every line of the input is split into
// fields, each field is read as a real (after the point rule), a 64-bit real, an integer and a
// logical, and a header line gives its name. Nothing may crash or hang, a split line keeps its
// fields inside the line in order, and a line the reader refuses leaves no field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/case/acKidLine.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

void oneline(std::string_view raw) {
  hc::KidLine k;
  const hc::KidSplit s = hc::acKidSplitLine(k, raw);
  if (s != hc::KidSplit::Fields) {
    check(k.FieldCount == 0);
    return;
  }
  check(k.FieldCount >= 1 && k.FieldCount <= hc::kKidMaxFields);
  std::size_t last = 0;
  for (int n = 1; n <= k.FieldCount; ++n) {
    const std::size_t b = k.FieldStart[n - 1], e = k.FieldEnd[n - 1];
    check(b <= e && e <= k.line.size() && b >= last);
    last = e;
    const std::string_view f = hc::acKidField(k, n);
    float r = 0;
    double d = 0;
    std::int32_t i = 0;
    bool l = false;
    hc::acKidReadReal(hc::acKidPointRule(f), r);
    hc::acKidReadReal8(hc::acKidPointRule(f), d);
    hc::acKidReadInt(f, i);
    hc::acKidReadLogical(f, l);
  }
  std::string name;
  hc::acKidHeaderName(raw, name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  while (from <= in.size()) {
    const std::size_t nl = in.find('\n', from);
    const std::size_t to = nl == std::string_view::npos ? in.size() : nl;
    oneline(in.substr(from, to - from));
    if (nl == std::string_view::npos) break;
    from = nl + 1;
  }
  return 0;
}
