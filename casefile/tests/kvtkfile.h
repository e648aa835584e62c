// The bytes of a cell geometry file ".kvtk" for tests, laid out field by field as the compiler
// writes them: little-endian int32 counts, point numbers and extra-point cells, int8 split
// counts and cell types.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvtktest {

struct Bytes {
  std::string b;
  Bytes& text(std::string_view s) {
    b += s;
    return *this;
  }
  Bytes& i32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) b += static_cast<char>((u >> (8 * k)) & 0xff);
    return *this;
  }
  Bytes& i8(std::int8_t v) {
    b += static_cast<char>(v);
    return *this;
  }
};

struct Geometry {
  std::vector<std::int32_t> extra;               // cell of each extra point
  std::vector<std::int8_t> split;                // split count of each cut cell
  std::vector<std::vector<std::int32_t>> cells;  // point numbers of each VTK cell
  std::vector<std::int8_t> types;                // type of each VTK cell
};

// The whole file of g with the kind record kind; listSize < 0 takes the true list size.
inline std::string kvtkFile(const Geometry& g, std::string_view kind = "$B$VTK$3.01$",
                            std::int32_t listSize = -1) {
  std::int32_t size = 0;
  for (const auto& c : g.cells) size += static_cast<std::int32_t>(c.size()) + 1;
  Bytes f;
  f.text(kind)
      .i32(static_cast<std::int32_t>(g.cells.size()))
      .i32(listSize < 0 ? size : listSize)
      .i32(static_cast<std::int32_t>(g.extra.size()))
      .i32(static_cast<std::int32_t>(g.split.size()));
  for (std::int32_t e : g.extra) f.i32(e);
  for (std::int8_t s : g.split) f.i8(s);
  for (const auto& c : g.cells) {
    f.i32(static_cast<std::int32_t>(c.size()));
    for (std::int32_t p : c) f.i32(p);
  }
  for (std::int8_t t : g.types) f.i8(t);
  return f.b;
}

}  // namespace kvtktest
