// The current field: one variable of one saved step read into Field, cleaned, completed at the
// block's edges and corners (structured grids) and given its range.
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "casefile/krs.h"
#include "gui/postview/aDoc.h"
#include "os/atOS.h"

namespace fieldscope {

namespace {

// Magnitudes below 1e-33 become 0, above 1e33 the signed 1e33 (as a float); NaN stays. The
// limits are taken in double precision; for a float magnitude a, a < 1e-33 exactly when
// a < kLowLimit and a > 1e33 exactly when a > kHighLimit, so the row loop stays in floats and
// without branches, one vector loop.
const float kLowLimit = [] {
  float t = 1e-33f;
  while (double(t) < 1e-33) t = std::nextafter(t, 1.0f);
  while (double(std::nextafter(t, 0.0f)) >= 1e-33) t = std::nextafter(t, 0.0f);
  return t;  // the smallest float not below 1e-33
}();
const float kHighLimit = [] {
  float t = 1e33f;
  while (double(t) > 1e33) t = std::nextafter(t, 0.0f);
  while (double(std::nextafter(t, INFINITY)) <= 1e33) t = std::nextafter(t, INFINITY);
  return t;  // the largest float not above 1e33
}();

inline float cleanValue(float v) {
  const float a = std::fabs(v);
  return a < kLowLimit ? 0.0f : a > kHighLimit ? std::copysign(float(1e33), v) : v;
}

// Lanes of the row loops: each keeps its own extremes, so the loops are vector loops without
// reordering a floating-point operation (the extremes of a set do not depend on the order).
constexpr int kLanes = 16;

// Each value of the row becomes value(x); the extremes of every lane widen [lo, hi].
template <class Value>
inline void rowExtremes(float* v, std::int64_t n, float& lo, float& hi, Value value) {
  float l[kLanes], h[kLanes];
  for (int k = 0; k < kLanes; ++k) l[k] = lo, h[k] = hi;
  const auto take = [&](std::int64_t i, int k) {
    const float x = value(v[i]);
    v[i] = x;
    l[k] = x < l[k] ? x : l[k];  // NaN fails both tests and is left out
    h[k] = x > h[k] ? x : h[k];
  };
  std::int64_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int k = 0; k < kLanes; ++k) take(i + k, k);
  for (; i < n; ++i) take(i, 0);
  for (int k = 0; k < kLanes; ++k) {
    lo = l[k] < lo ? l[k] : lo;
    hi = h[k] > hi ? h[k] : hi;
  }
}

// The row cleaned; its extremes widen [lo, hi].
inline void cleanRow(float* v, std::int64_t n, float& lo, float& hi) {
  rowExtremes(v, n, lo, hi, [](float x) { return cleanValue(x); });
}

// The extremes of a row widen [lo, hi].
inline void rangeRow(float* v, std::int64_t n, float& lo, float& hi) {
  rowExtremes(v, n, lo, hi, [](float x) { return x; });
}

// The range taken from +inf .. -inf: none found (NaN only), or all below 1e-30 in magnitude,
// is -1 .. 1.
void settleRange(float& lo, float& hi) {
  if (lo > hi || (std::fabs(hi) < 1e-30f && std::fabs(lo) < 1e-30f)) {
    lo = -1;
    hi = 1;
  }
}

constexpr float kNoLow = INFINITY, kNoHigh = -INFINITY;

}  // namespace

TADoc::BlockRead TADoc::ReadVariableBlock(int step, int var, std::int64_t count) {
  const TTimeInfo& info = Steps[std::size_t(step) - 1].Info;
  const std::string path = CaseDir + info.ResultFile;
  const auto failed = [&] {
    ReadFailed = true;
    ReadFailedPath = path;
    return BlockRead::Failed;
  };
  os::Unit u;
  const int form = cf::krsOpen(u, path);
  if (form == 0) return failed();
  if (std::int64_t(Field.size()) < count + 1) return BlockRead::Short;
  std::fill(Field.begin() + 1, Field.begin() + 1 + count, 0.0f);
  const std::span<float> block = std::span<float>(Field).subspan(1, std::size_t(count));
  if (form == 1) {
    cf::KrsHead h;
    h.TypeMesh = GridMode;
    h.DataMode = DataMode;
    h.NX = NX;
    h.NY = NY;
    h.NZ = NZ;
    h.NoCELLS = CellCount;
    h.NoNodes = NodeCount;
    h.NoPHI = PhiCount;
    h.NoSavedUSER = UserFieldCount;
    h.NoUSERSCAL = UserVarCount;
    h.NoDevReals = DevStateCount;
    const std::int64_t at = cf::krsVariableOffset(h, var);
    if (at < 0 || fseeko(u.file(), off_t(at), SEEK_SET) != 0) return failed();
    const std::size_t got = std::fread(block.data(), sizeof(float), block.size(), u.file());
    if (got == block.size()) return BlockRead::Whole;
    return std::ferror(u.file()) ? failed() : BlockRead::Short;
  }
  // a text step: its records in turn up to the variable
  cf::KrsUnitIn in(u, false);
  cf::KrsHeader h;
  if (!cf::krsReadHeader(in, h) || cf::krsVariableSize(h.Head) != count) return BlockRead::Short;
  for (int v = 1; v <= var; ++v)
    if (!cf::krsReadVariable(in, h.Head, block)) return BlockRead::Short;
  return BlockRead::Whole;
}

bool TADoc::LoadField(int step, int var) {
  if (IsUnstructured) return ReadStepVariable(step, var);
  if (step < 1 || step > int(Steps.size()) || var < 1 || var > VarCount) return false;
  if (ReadVariableBlock(step, var, std::int64_t{NX} * NY * NZ) != BlockRead::Whole) return false;
  const TVarRec& v = Vars[std::size_t(var)];
  StaggeredX = v.OnFaceX;
  StaggeredY = v.OnFaceY;
  StaggeredZ = v.OnFaceZ;
  FieldKind = v.Kind;
  CurrentVar = var;
  SetFieldAxes(StaggeredX, StaggeredY, StaggeredZ);
  const int If = FieldIFirst, Il = FieldILast, Jf = FieldJFirst, Jl = FieldJLast, Kf = FieldKFirst,
            Kl = FieldKLast;
  float* const f = Field.data();
  // each value is cleaned on its own: rows along X in memory order
  const std::int64_t row = Il - If + 1;
  float lo = kNoLow, hi = kNoHigh;
  for (int k = Kf; k <= Kl; ++k)
    for (int j = Jf; j <= Jl; ++j) cleanRow(f + CellIndex(If, j, k), row, lo, hi);

  // the boundary cells along the edges and at the corners take their named neighbours
  const auto copy = [&](int i, int j, int k, int si, int sj, int sk) {
    f[CellIndex(i, j, k)] = f[CellIndex(si, sj, sk)];
  };
  if (NX > 1 && NY > 1 && NZ > 1) {
    for (int k = Kf; k <= Kl; ++k) {
      copy(If, Jf, k, If, Jf + 1, k);
      copy(Il, Jf, k, Il, Jf + 1, k);
      copy(Il, Jl, k, Il, Jl - 1, k);
      copy(If, Jl, k, If, Jl - 1, k);
    }
    for (int i = If; i <= Il; ++i) {
      copy(i, Jf, Kf, i, Jf + 1, Kf);
      copy(i, Jf, Kl, i, Jf + 1, Kl);
      copy(i, Jl, Kl, i, Jl - 1, Kl);
      copy(i, Jl, Kf, i, Jl - 1, Kf);
    }
    for (int j = Jf; j <= Jl; ++j) {
      copy(If, j, Kf, If + 1, j, Kf);
      copy(If, j, Kl, If + 1, j, Kl);
      copy(Il, j, Kl, Il - 1, j, Kl);
      copy(Il, j, Kf, Il - 1, j, Kf);
    }
    copy(If, Jf, Kf, If + 1, Jf, Kf);
    copy(Il, Jf, Kf, Il, Jf + 1, Kf);
    copy(If, Jf, Kl, If, Jf + 1, Kl);
    copy(Il, Jf, Kl, Il, Jf + 1, Kl);
    copy(Il, Jl, Kf, Il, Jl, Kf + 1);
    copy(If, Jl, Kf, If, Jl, Kf + 1);
    copy(Il, Jl, Kl, Il - 1, Jl, Kl);
    copy(If, Jl, Kl, If, Jl - 1, Kl);
  } else if (NX == 1 && NY > 1 && NZ > 1) {
    copy(1, Jf, Kf, 1, Jf + 1, Kf);
    copy(1, Jf, Kl, 1, Jf + 1, Kl);
    copy(1, Jl, Kf, 1, Jl - 1, Kf);
    copy(1, Jl, Kl, 1, Jl - 1, Kl);
  } else if (NY == 1 && NX > 1 && NZ > 1) {
    copy(If, 1, Kf, If + 1, 1, Kf);
    copy(Il, 1, Kf, Il - 1, 1, Kf);
    copy(Il, 1, Kl, Il - 1, 1, Kl);
    copy(If, 1, Kl, If + 1, 1, Kl);
  } else if (NZ == 1 && NX > 1 && NY > 1) {
    copy(If, Jf, 1, If + 1, Jf, 1);
    copy(Il, Jf, 1, Il - 1, Jf, 1);
    copy(If, Jl, 1, If + 1, Jl, 1);
    copy(Il, Jl, 1, Il - 1, Jl, 1);
  }

  // the extremes after the copies (a copied cell's own value is gone)
  lo = kNoLow;
  hi = kNoHigh;
  for (int k = Kf; k <= Kl; ++k)
    for (int j = Jf; j <= Jl; ++j) rangeRow(f + CellIndex(If, j, k), row, lo, hi);
  FieldMin = lo;
  FieldMax = hi;
  settleRange(FieldMin, FieldMax);
  return true;
}

void TADoc::SetFieldAxes(bool stagX, bool stagY, bool stagZ) {
  if (IsUnstructured) return;
  struct Axis {
    int n;
    bool stag;
    const std::vector<double>&C, &F;
    std::vector<float>& Pos;
    std::int32_t &first, &last;
  };
  Axis axes[3] = {{NX, stagX, XC, XF, PosX, FieldIFirst, FieldILast},
                  {NY, stagY, YC, YF, PosY, FieldJFirst, FieldJLast},
                  {NZ, stagZ, ZC, ZF, PosZ, FieldKFirst, FieldKLast}};
  for (Axis& a : axes) {
    if (a.n == 1) {
      a.Pos[1] = float(a.C[1]);
    } else {
      for (int i = 1; i <= a.n; ++i)
        a.Pos[std::size_t(i)] = float(a.stag ? a.F[std::size_t(i)] : a.C[std::size_t(i)]);
    }
    a.last = a.n;
    a.first = a.n != 1 && a.stag ? 2 : 1;
  }
}

bool TADoc::ReadStepVariable(int step, int V) {
  if (step < 1 || step > int(Steps.size()) || V < 1 || V > VarCount) return false;
  if (ReadVariableBlock(step, V, DataCount) != BlockRead::Whole) return false;
  FieldKind = Vars[std::size_t(V)].Kind;
  FieldMin = kNoLow;
  FieldMax = kNoHigh;
  cleanRow(Field.data() + 1, DataCount, FieldMin, FieldMax);
  settleRange(FieldMin, FieldMax);
  CurrentVar = V;
  return true;
}

}  // namespace fieldscope
