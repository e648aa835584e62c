/*
 * Reads an unstructured grid file, builds a box of hexahedral cells in memory, and writes such a
 * grid while noting the file position after each record. The three functions exchange a KgrUsFile,
 * so a box from kgrUsBox can be written by writeKgrUsFile and loaded again by readKgrUsFile.
 * Failures are thrown as std::runtime_error with the file's name.
 */
#include "casefile/testing/kgrfile.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "ftools/atFile.h"

namespace cftest {

namespace {

[[noreturn]] void fail(const std::string& what, const std::string& name) {
  throw std::runtime_error("kgrfile: " + what + " " + name);
}

}  // namespace

KgrUsFile readKgrUsFile(const std::string& name) {
  KgrUsFile g;
  os::Unit u;
  const int form = cf::kgrOpen(u, name);
  // The header is read first because the grid reader takes it as an argument. A form of 0 ends the
  // attempt, and 1 selects the flag value true for both readers.
  if (form == 0 || !cf::readKgrHeader(u, g.header, form == 1) ||
      !cf::readKgrUnstructured(u, g.header, g.grid, form == 1))
    fail("cannot read", name);
  return g;
}

// The cell counts must be positive, since sizes and coordinates are divided by them.
KgrUsFile kgrUsBox(std::int32_t nx, std::int32_t ny, std::int32_t nz,
                   const std::array<float, 3>& size) {
  KgrUsFile g;
  g.header.title = "box";
  g.header.flow = {"Water"};
  g.header.domain = {0, size[0], 0, size[1], 0, size[2]};
  g.header.TypeMesh = 3;
  cf::KgrUnstructured& s = g.grid;
  const std::array<std::int32_t, 3> n{nx, ny, nz};
  for (std::size_t d = 0; d < 3; ++d)
    for (std::int32_t i = 0; i < n[d]; ++i) {
      // Each axis has a list of low faces and one of high faces: 2 cells over a length of 1 give
      // 0, 0.5 and 0.5, 1.
      const float h = size[d] / static_cast<float>(n[d]);
      s.axes[2 * d].push_back(static_cast<float>(i) * h);
      s.axes[2 * d + 1].push_back(static_cast<float>(i + 1) * h);
    }
  // Node numbers start at 1 and run fastest along x. With nx = 2 and ny = 1, node (0, 1, 0) is 1 +
  // 3 * 1 = 4.
  const auto node = [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    return 1 + i + (nx + 1) * (j + (ny + 1) * k);
  };
  const auto cell = [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    return 1 + i + nx * (j + ny * k);
  };
  // x must stay the innermost loop, so that each node lands at the place its number states; the
  // cell loops below follow the same rule.
  for (std::int32_t k = 0; k <= nz; ++k)
    for (std::int32_t j = 0; j <= ny; ++j)
      for (std::int32_t i = 0; i <= nx; ++i)
        s.nodes.push_back({size[0] * static_cast<float>(i) / static_cast<float>(nx),
                           size[1] * static_cast<float>(j) / static_cast<float>(ny),
                           size[2] * static_cast<float>(k) / static_cast<float>(nz)});
  for (std::int32_t k = 0; k < nz; ++k)
    for (std::int32_t j = 0; j < ny; ++j)
      for (std::int32_t i = 0; i < nx; ++i) {
        cf::KgrUsCell c;
        c.words = {static_cast<std::int16_t>(i + 1), static_cast<std::int16_t>(j + 1),
                   static_cast<std::int16_t>(k + 1), 0, 0};
        c.bytes = {0, 1, 0, 0, 12};
        c.ints = {0, 0};
        // the hexahedron's corners: (x0, y0), (x1, y0), (x1, y1), (x0, y1) at z0, then at z1
        static constexpr std::int32_t kQuad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // The eight corner numbers follow the two zeros, giving ten integers per cell.
        for (std::int32_t z = 0; z < 2; ++z)
          for (const auto& q : kQuad) c.ints.push_back(node(i + q[0], j + q[1], k + z));
        s.cells.push_back(std::move(c));
      }
  // The faces normal to axis d at plane p: (a, b) runs over the two other axes.
  for (const bool boundary : {false, true})
    for (int d = 0; d < 3; ++d) {
      // The other axes are taken in cyclic order, so the corners listed below run
      // counter-clockwise as seen from the positive side of d.
      const int a = (d + 1) % 3, b = (d + 2) % 3;
      for (std::int32_t p = 0; p <= n[static_cast<std::size_t>(d)]; ++p) {
        const bool edge = p == 0 || p == n[static_cast<std::size_t>(d)];
        // The first pass keeps the inner planes and the second the outer ones, so all inner faces
        // precede the boundary faces.
        if (edge != boundary) continue;
        for (std::int32_t v = 0; v < n[static_cast<std::size_t>(b)]; ++v)
          for (std::int32_t u = 0; u < n[static_cast<std::size_t>(a)]; ++u) {
            std::array<std::int32_t, 3> at{};
            at[static_cast<std::size_t>(d)] = p;
            at[static_cast<std::size_t>(a)] = u;
            at[static_cast<std::size_t>(b)] = v;
            const auto corner = [&](int du, int dv) {
              std::array<std::int32_t, 3> q = at;
              q[static_cast<std::size_t>(a)] += du;
              q[static_cast<std::size_t>(b)] += dv;
              return node(q[0], q[1], q[2]);
            };
            std::array<std::int32_t, 3> lo = at, hi = at;
            lo[static_cast<std::size_t>(d)] -= 1;
            const bool haslo = p > 0, hashi = p < n[static_cast<std::size_t>(d)];
            // The first cell is the one below the plane, or the one above it at plane 0; the
            // second is 0 on the boundary. Along x with nx = 2 and one cell across, the planes
            // give (1, 0), (1, 2) and (2, 0).
            const std::int32_t c1 = haslo ? cell(lo[0], lo[1], lo[2]) : cell(hi[0], hi[1], hi[2]);
            const std::int32_t c2 = haslo && hashi ? cell(hi[0], hi[1], hi[2]) : 0;
            s.faces.push_back(
                {{static_cast<std::int16_t>(boundary ? 1 : 0), 0},
                 {c1, c2, corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1), 0, 0}});
          }
      }
    }
  cf::KgrUsSizes& z = s.sizes;
  z = {nx,
       ny,
       nz,
       0,
       static_cast<std::int32_t>(s.cells.size()),
       static_cast<std::int32_t>(s.faces.size()),
       0,
       0,
       0,
       static_cast<std::int32_t>(s.nodes.size())};
  // The low bit of the first word marks a boundary face. A 2 x 1 x 1 box has 1 inner and 10
  // boundary faces.
  for (const cf::KgrUsFace& f : s.faces) ++((f.words[0] & 1) != 0 ? z.NoFaceBS : z.NoFaceXYZ);
  return g;
}

KgrUsWritten writeKgrUsFile(const std::string& name, const KgrUsFile& g, bool isbin) {
  os::Unit u;
  if (!(isbin ? u.open_binary(name, os::OpenStatus::Replace)
              : u.open_text(name, os::OpenStatus::Replace)))
    fail("cannot make", name);
  KgrUsWritten w;
  bool ok = true;
  // The write is an argument of the call, so it has finished when ftell takes the position. A
  // failure is remembered and the writing goes on; the error is thrown after the last record.
  const auto end = [&](bool written) {
    ok = ok && written;
    w.ends.push_back(std::ftell(u.file()));
  };
  const cf::KgrUnstructured& s = g.grid;
  end(cf::writeKgrHeader(u, g.header, isbin));
  end(cf::writeKgrUsSizes(u, s.sizes, isbin));
  // NFZ may be negative in the sizes, but the array length needs its magnitude.
  const std::int32_t fine[3] = {s.sizes.NFX, s.sizes.NFY, std::abs(s.sizes.NFZ)};
  for (std::size_t d = 0; d < 3; ++d) {
    end(ft::atwriterealarr(u, s.axes[2 * d], fine[d], isbin));
    end(ft::atwriterealarr(u, s.axes[2 * d + 1], fine[d], isbin));
  }
  for (const std::array<float, 3>& p : s.nodes) end(cf::writeKgrUsNode(u, p[0], p[1], p[2], isbin));
  // Cells of versions before kKgrVersion are written with four words, leaving out the fifth.
  const int words = g.header.version < cf::kKgrVersion ? 4 : 5;
  for (const cf::KgrUsCell& c : s.cells) {
    end(ft::atwriteint2arr(u, c.words, words, isbin));
    end(ft::atwriteint1arr(u, c.bytes, 5, isbin));
    end(ft::atwriteintarr(u, c.ints, static_cast<int>(c.ints.size()), isbin));
  }
  for (const cf::KgrUsFace& f : s.faces) {
    end(ft::atwriteint2arr(u, f.words, 2, isbin));
    end(ft::atwriteintarr(u, f.ints, 8, isbin));
  }
  // Taken before the object count is written, so it marks where the faces end.
  w.faces = w.ends.back();
  end(ft::atwriteint(u, static_cast<std::int32_t>(s.objects.size()), isbin));
  for (const cf::GridObject& o : s.objects) end(cf::writeKgrUsObject(u, o, isbin));
  // close is evaluated first, so the file is closed even when an earlier write failed.
  if (!u.close() || !ok) fail("cannot write", name);
  return w;
}

}  // namespace cftest
