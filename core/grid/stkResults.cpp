/*
 * Moves one structured field between its distributed form and whole-grid records on process 0.
 * Writing and gathering share a path: layout chooses the record shape, gatherRecords walks the
 * records, and gatherLine or gatherPlanes carries the values, while the place and done callbacks
 * decide whether a record goes to the file or into b.whole. Reading goes the other way: process 0
 * reads a record, broadcasts it, and each process copies out the part it holds. Receives,
 * synchronous sends and broadcasts must pair up, so all processes have to agree on the layout and
 * on the order of fields.
 */
#include "core/grid/stkResults.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "casefile/krs.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/base/acIO.h"
#include "fmpich/ntMpich.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"

namespace hc {

namespace {

constexpr int kMsgStartNotFinite = 512;

// With ISF..ISL = 2..5 and only a high link, indices 1 to 5 are owned and 6 is not. The
// neighbour's ISF must then be 6, or an index would be sent twice or not at all.
bool owns(const StkRange& r, const TSplitLink& low, const TSplitLink& high, i32 i) {
  return (!low.IsLINK || r.ISF <= i) && (!high.IsLINK || i <= r.ISL);
}
bool ownsLayer(const StkSplit& s, i32 iz) {
  return owns(s.Z, s.L_Side, s.H_Side, iz);
}
bool ownsXLine(const StkSplit& s, i32 iy, i32 iz) {
  return ownsLayer(s, iz) && owns(s.Y, s.S_Side, s.N_Side, iy);
}

int procs(const HcContext& c) {
  return c.run.IsParallel ? c.run.NoProc : 1;
}

// Plane records when the split cuts Z only and the file of logical unit L is binary.
cf::KrsStkLayout layout(const HcContext& c, int L) {
  const cf::KidMain& m = c.cas.Main;
  const std::array<i32, 3>& n = c.split.NoSD;
  // Planes need a split along Z alone, because an owner then holds complete X-Y layers. The unit's
  // mode enters the choice, so it must be the same on every process; otherwise some would send
  // planes while process 0 waits for lines.
  const bool planes = n[0] == 1 && n[1] == 1 && n[2] > 1 && c.units[L].mode == kUnitBinary;
  return cf::krsStkLayout(m.NX, m.NY, m.NZ, planes);
}

// The Y and Z position of record k (0-based) of the layout: its first and last Y index and
// its layer. Every record spans X 1..NX.
struct RecordBox {
  i32 iy0, iy1, iz;
};
// For X lines iy runs fastest: with NY = 4, k = 6 gives iy = 3, iz = 2. In the other two layouts k
// simply counts layers from 0.
RecordBox recordBox(const cf::KrsStkLayout& l, i32 NY, std::int64_t k) {
  const i32 kk = static_cast<i32>(k);
  if (l.kind == cf::KrsStkRecords::XLines) return {kk % NY + 1, kk % NY + 1, kk / NY + 1};
  return {1, NY, kk + 1};
}

void ensureBuffers(StkResultBuffers& b, const cf::KidMain& m) {
  // Reallocation invalidates spans taken earlier, which is why writeVariable keeps a reference to
  // the vector and makes its span only inside place, after this check has run.
  if (b.r4buf.size() < static_cast<std::size_t>(std::max(m.NX, m.NY)) ||
      b.r4bufxy.size() < static_cast<std::size_t>(std::int64_t{m.NX} * m.NY))
    stkAllocResultBuffers(b, m.NX, m.NY);
}

// A (first, last) pair or a layer count from another process that does not fit the record is
// a fault of the run, never written past the buffer.
void checkReceived(bool fits) {
  if (!fits) throw ft::StopError(kErrorStopCode);
}

// Brings one line of the field together on process 0 in dst (position 1 at dst[0]).
template <class T>
void gatherLine(HcContext& c, StkResultBuffers& b, const StkArray3<T>& a, bool yline, i32 iy,
                i32 iz, std::span<float> dst) {
  const StkSplit& s = c.split;
  const bool own = yline ? ownsLayer(s, iz) : ownsXLine(s, iy, iz);
  const StkRange& r = yline ? s.Y : s.X;
  // The offset is the global index less 1, on senders too, so a sender's line buffer must hold a
  // full line and not just its own part.
  auto copyOwn = [&](float* to) {
    for (i32 i = r.IAF; i <= r.IAL; ++i)
      to[i - 1] = static_cast<float>(yline ? a(1, i, iz) : a(i, iy, iz));
  };
  const int P = procs(c);
  const i32 me = c.run.MyID;
  if (me == 0) {
    if (own) copyOwn(dst.data());
    for (int p = 1; p < P; ++p) {
      i32 range[2] = {0, 0};
      ntRecvI4(kStkTagRange, range, 2, p);
      // Global indices start at 1, so a first index of 0 can mark a process that holds nothing of
      // this line and sends no values.
      if (range[0] == 0) continue;
      checkReceived(range[0] >= 1 && range[1] >= range[0] &&
                    range[1] <= static_cast<i32>(dst.size()));
      ntRecvR4(kStkTagValues, dst.data() + range[0] - 1, range[1] - range[0] + 1, p);
    }
    return;
  }
  i32 token = 0;
  // The token's value carries nothing; its arrival shows that the process before has finished this
  // line. Process 1 starts at once.
  if (me > 1) ntRecvI4(kStkTagToken, &token, 1, me - 1);
  i32 range[2] = {0, 0};
  if (own) {
    range[0] = r.IAF;
    range[1] = r.IAL;
    copyOwn(b.r4buf.data());
  }
  // Sent by non-owners too, since process 0 posts one range receive per process for every line.
  ntSsendI4(kStkTagRange, range, 2, 0);
  if (own) ntSsendR4(kStkTagValues, b.r4buf.data() + r.IAF - 1, r.IAL - r.IAF + 1, 0);
  token = 0;
  if (me < P - 1) ntSsendI4(kStkTagToken, &token, 1, me + 1);
}

// Brings every layer of a split along Z only to process 0, in layer order.
template <class T, class Place, class Done>
void gatherPlanes(HcContext& c, StkResultBuffers& b, const StkArray3<T>& a, Place place,
                  Done done) {
  const cf::KidMain& m = c.cas.Main;
  const StkSplit& s = c.split;
  const std::int64_t nxy = std::int64_t{m.NX} * m.NY;
  auto pack = [&](float* to, i32 iz) {
    for (i32 iy = 1; iy <= m.NY; ++iy)
      for (i32 ix = 1; ix <= m.NX; ++ix)
        to[(ix - 1) + std::int64_t{m.NX} * (iy - 1)] = a(ix, iy, iz);
  };
  const int P = procs(c);
  const i32 me = c.run.MyID;
  if (me == 0) {
    // k counts planes in order of arrival, not by layer number: the layers of process 0 come
    // first, then those of 1, 2 and so on. Records are in iz order only if higher ranks hold
    // higher layers.
    i32 k = 0;
    for (i32 iz = 1; iz <= m.NZ; ++iz) {
      if (!ownsLayer(s, iz)) continue;
      const std::span<float> dst = place(k++);
      pack(dst.data(), iz);
      done(dst);
    }
    for (int p = 1; p < P; ++p) {
      i32 n = 0;
      ntRecvI4(kStkTagRange, &n, 1, p);
      // The bound keeps place from being asked for more than NZ planes in total.
      checkReceived(n >= 0 && n <= m.NZ - k);
      for (i32 j = 0; j < n; ++j) {
        const std::span<float> dst = place(k++);
        ntRecvR4(kStkTagValues, dst.data(), static_cast<int>(nxy), p);
        done(dst);
      }
    }
    return;
  }
  i32 token = 0;
  if (me > 1) ntRecvI4(kStkTagToken, &token, 1, me - 1);
  // Process 0 needs the count before the planes, so this loop and the sending loop must apply the
  // same ownership test.
  i32 n = 0;
  for (i32 iz = 1; iz <= m.NZ; ++iz) n += ownsLayer(s, iz) ? 1 : 0;
  ntSsendI4(kStkTagRange, &n, 1, 0);
  for (i32 iz = 1; iz <= m.NZ; ++iz) {
    if (!ownsLayer(s, iz)) continue;
    pack(b.r4bufxy.data(), iz);
    ntSsendR4(kStkTagValues, b.r4bufxy.data(), static_cast<int>(nxy), 0);
  }
  token = 0;
  if (me < P - 1) ntSsendI4(kStkTagToken, &token, 1, me + 1);
}

// Brings the field to process 0 record by record in the layout's order: place(k) gives the
// room for record k on process 0, done(room) follows once the record is there.
template <class T, class Place, class Done>
void gatherRecords(HcContext& c, StkResultBuffers& b, const StkArray3<T>& a,
                   const cf::KrsStkLayout& l, Place place, Done done) {
  ensureBuffers(b, c.cas.Main);
  if (l.kind == cf::KrsStkRecords::Planes) {
    gatherPlanes(c, b, a, place, done);
    return;
  }
  const bool yline = l.kind == cf::KrsStkRecords::YLines;
  for (std::int64_t k = 0; k < l.count; ++k) {
    const RecordBox box = recordBox(l, c.cas.Main.NY, k);
    const std::span<float> dst = c.run.MyID == 0 ? place(k) : std::span<float>();
    gatherLine(c, b, a, yline, box.iy0, box.iz, dst);
    if (c.run.MyID == 0) done(dst);
  }
}

template <class T>
void writeVariable(HcContext& c, StkResultBuffers& b, const StkArray3<T>& a) {
  const cf::KrsStkLayout l = layout(c, kLuResultsOut);
  std::vector<float>& buf = l.kind == cf::KrsStkRecords::Planes ? b.r4bufxy : b.r4buf;
  gatherRecords(
      c, b, a, l,
      [&](std::int64_t) { return std::span<float>(buf).first(static_cast<std::size_t>(l.length)); },
      [&](std::span<float> rec) {
        acWriteUnitRealArr(c, kLuResultsOut, rec, static_cast<int>(rec.size()));
      });
}

template <class T>
void gatherField(HcContext& c, StkResultBuffers& b, const StkArray3<T>& a) {
  const cf::KidMain& m = c.cas.Main;
  const cf::KrsStkLayout l = layout(c, kLuResultsOut);
  if (c.run.MyID == 0) b.whole.resize(static_cast<std::size_t>(std::int64_t{m.NX} * m.NY * m.NZ));
  gatherRecords(
      c, b, a, l,
      [&](std::int64_t k) {
        return std::span<float>(b.whole).subspan(static_cast<std::size_t>(k * l.length),
                                                 static_cast<std::size_t>(l.length));
      },
      [](std::span<float>) {});
}

// The first and last index of the range that lie in 1..n.
std::pair<i32, i32> within(i32 first, i32 last, i32 n) {
  // When nothing overlaps, first exceeds last and the copy loops of stkReadVariable do not run.
  return {std::max(first, 1), std::min(last, n)};
}

}  // namespace

void stkAllocResultBuffers(StkResultBuffers& b, std::int32_t NX, std::int32_t NY) {
  b.r4buf.assign(static_cast<std::size_t>(std::max(NX, NY)), 0.0f);
  b.r4bufxy.assign(static_cast<std::size_t>(std::int64_t{NX} * NY), 0.0f);
}

void stkWriteVariable(HcContext& c, StkResultBuffers& b, const StkArray3<double>& phi) {
  writeVariable(c, b, phi);
}
void stkWriteVariable(HcContext& c, StkResultBuffers& b, const StkArray3<float>& user) {
  writeVariable(c, b, user);
}
void stkGatherField(HcContext& c, StkResultBuffers& b, const StkArray3<double>& phi) {
  gatherField(c, b, phi);
}
void stkGatherField(HcContext& c, StkResultBuffers& b, const StkArray3<float>& user) {
  gatherField(c, b, user);
}

void stkReadVariable(HcContext& c, StkResultBuffers& b, const StkArray3<double>& phi, bool keep,
                     std::string_view name) {
  const cf::KidMain& m = c.cas.Main;
  const StkSplit& s = c.split;
  ensureBuffers(b, m);
  const cf::KrsStkLayout l = layout(c, kLuRestartIn);
  std::vector<float>& buf = l.kind == cf::KrsStkRecords::Planes ? b.r4bufxy : b.r4buf;
  const std::span<float> rec = std::span<float>(buf).first(static_cast<std::size_t>(l.length));
  const auto [x0, x1] = within(s.X.IDF, s.X.IDL, m.NX);
  const auto [z0, z1] = within(s.Z.IDF, s.Z.IDL, m.NZ);
  bool refused = false;
  for (std::int64_t k = 0; k < l.count; ++k) {
    const RecordBox box = recordBox(l, m.NY, k);
    if (c.run.MyID == 0) {
      acReadUnitRealArr(c, kLuRestartIn, rec, static_cast<int>(rec.size()));
      const auto bad =
          std::find_if(rec.begin(), rec.end(), [](float v) { return !std::isfinite(v); });
      // One message per variable at most, and none once an error is recorded, since rec cannot be
      // relied on after a failed read. The loop has no exit here, which keeps the broadcasts
      // matched.
      if (!refused && !acIsError(c.err) && bad != rec.end()) {
        refused = true;
        // In a plane with NX = 3, j = 7 is ix = 2 and iy = iy0 + 2; in an X line j / NX is always
        // 0.
        const auto j = static_cast<i32>(bad - rec.begin());
        acError(
            c,
            ft::trimr(acMsg(c.msg, kMsgStartNotFinite)) + " " + c.units[kLuRestartIn].file.name(),
            "PHI=" + ft::trimr(name),
            "ix,iy,iz= " + std::to_string(j % m.NX + 1) + " " + std::to_string(box.iy0 + j / m.NX) +
                " " + std::to_string(box.iz));
      }
    }
    if (!keep) continue;
    // The broadcast comes before the layer test because a process that stores nothing of this
    // record must still take part. For the same reason keep must be equal on all processes.
    acBcastRealArr(c.run, rec, static_cast<int>(rec.size()));
    if (box.iz < z0 || box.iz > z1) continue;
    const auto [y0, y1] = within(std::max(s.Y.IDF, box.iy0), std::min(s.Y.IDL, box.iy1), m.NY);
    for (i32 iy = y0; iy <= y1; ++iy)
      for (i32 ix = x0; ix <= x1; ++ix)
        phi(ix, iy, box.iz) =
            rec[static_cast<std::size_t>((ix - 1) + std::int64_t{m.NX} * (iy - box.iy0))];
  }
}

}  // namespace hc
