/*
 * Holds the zones of the grid axes and of the time grid, keeps a bound list view in step with
 * them, and turns a grid axis into node coordinates. Reading offers each error-free statement of a
 * section to a callback that makes a zone of it or refuses it; refused statements are written back
 * after the zones. Texts are what is shown and written, while the node computation uses the stored
 * numbers. Adding, deleting or moving zones and Update leave Nodes alone, so BuildNodes has to run
 * afterwards.
 */
#include "gui/preproc/model/TAGridZones.h"

#include <cmath>
#include <utility>

#include "casefile/kfilecodes.h"
#include "gui/common/kvTextLines.h"
#include "gui/preproc/model/ListRows.h"

namespace cw {

// BuildNodes passes the selected index of Law on as a GridLaw, so the codes and captions must keep
// the order of that enum; index 0, the default, is SYM.
TGridZone::TGridZone(ModelState& state, TAMacros& macros)
    : Cells(state, macros, 1, 1, 10000),
      Length(state, macros, 1.0f, 0.0f, 1e20f),
      Ratio(state, macros, 1.0f, -5.0f, 5.0f),
      Law(state, macros, cf::kGridLawCodes,
          {"Симметричное сгушение", "Несиметричное сгущение", "DNS_COS", "DNS_TANH"}, 0) {}

TTimeZone::TTimeZone(ModelState& state, TAMacros& macros)
    : TimeBegin(state, macros),
      TimeEnd(state, macros),
      TimeStep(state, macros),
      OutputStep(state, macros),
      StepLaw(state, macros, cf::kTimeStepLawCodes, {"Равномерный шаг"}, 0) {}

// The columns run length, cells, law, ratio, whereas the file form has the ratio before the law.
ListRow ZoneRow(const TGridZone& z) {
  return {z.Length.Text, {z.Cells.Text, z.Law.WrittenIdent(), z.Ratio.Text}, false};
}

ListRow ZoneRow(const TTimeZone& z) {
  return {z.TimeBegin.Text,
          {z.TimeEnd.Text, z.TimeStep.Text, z.OutputStep.Text, z.StepLaw.WrittenIdent()},
          false};
}

// --- the list family ---

template <class Zone>
void TAVZoneList<Zone>::SetGrid(ListPort* view) {
  ListView = view;
  if (view != nullptr) FillRows(*view, Count(), [this](int i) { return ZoneRow(*Zones[i]); });
}

template <class Zone>
void TAVZoneList<Zone>::UpdateRow(int index) {
  // Row and zone share one index, which holds because the other methods change both together.
  if (ListView != nullptr && index >= 0 && index < Count())
    ListView->SetRow(index, ZoneRow(*Zones[index]));
}

template <class Zone>
int TAVZoneList<Zone>::AddZone() {
  Zones.push_back(NewZone());
  State->ProjectChanged = true;
  const int index = Count() - 1;
  AppendSelected(ListView, index, ZoneRow(*Zones.back()));
  return index;
}

template <class Zone>
void TAVZoneList<Zone>::DeleteZone() {
  const int i = OneSelectedRow(ListView);
  if (i < 0 || i >= Count()) return;
  Zones.erase(Zones.begin() + i);
  ListView->DeleteRow(i);
  State->ProjectChanged = true;
}

template <class Zone>
int TAVZoneList<Zone>::MoveSelected(int direction) {
  const int i = OneSelectedRow(ListView);
  if (i < 0) return -1;
  State->ProjectChanged = true;
  const int j = direction == 1 ? i + 1 : i - 1;
  // At either end nothing moves: with three zones, row 2 and direction 1 give j = 3 and the result
  // -1.
  if (i >= Count() || j < 0 || j >= Count()) return -1;
  // Only the owning pointers change places, so references to either zone stay valid.
  std::swap(Zones[i], Zones[j]);
  UpdateRow(i);
  UpdateRow(j);
  return j;
}

// The member bodies are in this file, so a further zone type needs its own instantiation here to
// link.
template class TAVZoneList<TGridZone>;
template class TAVZoneList<TTimeZone>;

// --- the grid axes ---

namespace {

// The values of a zone statement: name-less with the qualifier Zone (zone(L,n,q,law), as
// casewright writes it), or named Zone... (casebuild's form, the index not used), its values
// as written. False when the statement is no zone or has not four values.
bool ZoneValues(const TAFile& f, std::vector<std::string>& values) {
  if (f.StmtName.empty()) {
    if (!SameAsciiCase(f.StmtQualifier, "Zone")) return false;
    values.assign(f.StmtValues.begin(), f.StmtValues.begin() + f.StmtValueCount);
  } else if (SameAsciiPrefix(f.StmtName, "Zone")) {
    // A qualifier in the named form means that the reader took a bracketed value for a call, so
    // StmtValues does not hold the list as written; splitting the whole right side restores it.
    values = f.StmtQualifier.empty() ? f.StmtValues : SplitValues(f.StmtValueText);
  } else {
    return false;
  }
  return values.size() == 4;
}

// Nodes i1+1 .. i2-1 at equal spacing from a to b.
void EqualCells(std::vector<float>& x, float a, float b, int i1, int i2) {
  const float L = b - a;
  const float n = static_cast<float>(i2 - i1);
  // Both ends are the caller's. From 0 to 10 over 5 cells the inner nodes are 2, 4, 6 and 8; with
  // i1 = i2 the loop does not run, so nothing is divided by 0.
  for (int k = i1 + 1; k < i2; ++k) x[k] = a + L * static_cast<float>(k - i1) / n;
}

// 1 + q + ... + q^(count-1), each power in double precision, summed in single.
float PowerSum(float q, int count) {
  float s = 0;
  for (int k = 0; k < count; ++k) s += static_cast<float>(std::pow(static_cast<double>(q), k));
  return s;
}

// The sum is a divisor in SYM and ASYM: a ratio of -1 over four ASYM cells gives 1 - 1 + 1 - 1 =
// 0, and high powers can overflow to infinity.
bool Distributable(float sum) {
  return sum != 0 && std::isfinite(sum);
}

}  // namespace

TAVGridZones::TAVGridZones(ModelState& state, std::string title, TAMacros& macros)
    : TAVZoneList(state, macros), Title(std::move(title)), RIN(state, macros, 0.0f, 0.0f, 1e20f) {
  // RIN exists on every axis, so BuildNodes can start from it without asking IsXR; Read fills it
  // for XR only.
  RIN.Name = "RIN";
}

bool TAVGridZones::IsXR() const {
  return SameAsciiPrefix(Title, "XR");
}

void TAVGridZones::Read(TAFile& file) {
  std::vector<std::string> v;
  const bool found = ReadTrackedSection(file, Title, ExtraStatements, [&](TAFile& f) {
    // On another axis RIN goes on to ZoneValues, which refuses it, and so it stays an extra
    // statement.
    if (IsXR() && SameAsciiCase(f.StmtName, "RIN")) {
      RIN.TakeText(f.StmtValueText);
      return true;
    }
    if (!ZoneValues(f, v)) return false;
    std::unique_ptr<TGridZone> z = NewZone();
    z->Length.TakeText(v[0]);
    z->Cells.TakeText(v[1]);
    z->Ratio.TakeText(v[2]);
    z->Law.SetText(v[3]);
    Zones.push_back(std::move(z));
    return true;
  });
  if (found) BuildNodes();
}

void TAVGridZones::WriteTo(std::vector<std::string>& list) const {
  WriteSectionHeader(list, Title, true);
  if (IsXR()) gui::AddWrappedLine(list, "RIN = " + RIN.Text, kStatementWidth);
  for (const auto& z : Zones)
    gui::AddWrappedLine(list,
                        " zone(" + z->Length.Text + "," + z->Cells.Text + "," + z->Ratio.Text +
                            "," + z->Law.WrittenIdent() + ")",
                        kStatementWidth);
  WriteExtraStatements(list, ExtraStatements);
}

float TAVGridZones::TotalLength() const {
  float sum = 0;
  for (const auto& z : Zones) sum += z->Length.Value;
  return sum;
}

void TAVGridZones::Update() {
  for (const auto& z : Zones) {
    z->Length.GetValue();
    z->Cells.GetValue();
    z->Ratio.GetValue();
  }
}

void TAVGridZones::BuildNodes() {
  const float x0 = RIN.Value;
  if (Zones.empty()) {
    Nodes = {x0, x0 + 1};
    return;
  }
  int cells = 0;
  for (const auto& z : Zones) cells += z->Cells.Value;
  Nodes.assign(static_cast<std::size_t>(cells) + 1, 0.0f);
  Nodes[0] = x0;
  int i1 = 0;
  float a = x0;
  // Neighbouring zones share a node. Zones of 3 and 2 cells with lengths 6 and 4 from 0 give 6
  // nodes: the first fills 0..3 up to 6, the second 3..5 up to 10. Node 3 is written again as the
  // start of the second zone.
  for (const auto& z : Zones) {
    const int i2 = i1 + z->Cells.Value;
    const float b = a + z->Length.Value;
    DistributeNodes(z->Law.GetIndex(), a, b, i1, i2, z->Ratio.Value);
    i1 = i2;
    a = b;
  }
}

void TAVGridZones::DistributeNodes(int law, float a, float b, int i1, int i2, float q) {
  std::vector<float>& x = Nodes;
  // The ends come first because the progressions step inward from them and EqualCells fills only
  // the nodes between.
  x[i1] = a;
  x[i2] = b;
  const int n = i2 - i1;
  const float L = b - a;
  switch (static_cast<GridLaw>(law)) {
    case GridLaw::SYM: {
      // symmetric clustering towards both ends; an odd middle cell as wide as its neighbours
      int m = (i1 + i2) / 2;
      const bool odd = (i1 + i2) % 2 != 0;
      // S is half the length in units of the first cell. Four cells over 12 with q = 2 give S = 1
      // + 2 = 3 and h = 2, so the inner nodes are 2, 6 and 10.
      float S = PowerSum(q, m - i1);
      // Half of the middle cell belongs to each side. Five cells over 16 with q = 2 give S = 3 + 1
      // = 4 and h = 2: nodes 2, 6, 10, 14, the middle cell 4 wide like its neighbours.
      if (odd) S += 0.5f * static_cast<float>(std::pow(static_cast<double>(q), m - i1 - 1));
      if (!Distributable(S)) {
        EqualCells(x, a, b, i1, i2);
        return;
      }
      const float h = 0.5f * L / S;
      float d = h;
      for (int k = i1 + 1; k <= m; ++k) {
        x[k] = x[k - 1] + d;
        d *= q;
      }
      const int mid = m;
      if (odd) m = m + 1;
      float e = h;
      for (int k = i2 - 1; k >= m; --k) {
        x[k] = x[k + 1] - e;
        e *= q;
      }
      // With an even count both marches reach the middle node; setting it to the exact midpoint
      // removes their rounding.
      if (!odd) x[mid] = (a + b) * 0.5f;
      return;
    }
    case GridLaw::ASYM: {
      // geometric progression from a to b
      const float S = PowerSum(q, n);
      if (!Distributable(S)) {
        EqualCells(x, a, b, i1, i2);
        return;
      }
      // Three cells over 7 with q = 2 give S = 7 and d = 1, so the inner nodes are 1 and 3. The
      // end node is not recomputed, so the last cell absorbs the rounding.
      float d = L / S;
      for (int k = i1 + 1; k <= i2 - 1; ++k) {
        x[k] = x[k - 1] + d;
        d *= q;
      }
      return;
    }
    case GridLaw::DNS_COS:
      // a quarter cosine; the end node is recomputed too (1 - cos(1.5708) is above 1)
      for (int k = 1; k <= n + 1; ++k) {
        // Only the sign of q counts: with two cells over 10 the middle node is 7.07 for q <= 0
        // (finer towards b) and 2.93 otherwise (finer towards a).
        const double t = (k - 1) * 1.5708 / n;
        x[i1 + k - 1] =
            static_cast<float>(q <= 0 ? std::sin(t) * L + a : (1 - std::cos(t)) * L + a);
      }
      return;
    case GridLaw::DNS_TANH:
      // tanh(0) would be a zero divisor below. Otherwise a positive q refines towards a and a
      // negative one towards b: two cells over 10 put the middle node near 2.1 for q = 2 and near
      // 7.9 for q = -2.
      if (q == 0) {
        EqualCells(x, a, b, i1, i2);
        return;
      }
      for (int k = 1; k <= n + 1; ++k) {
        const float fn = static_cast<float>(n);
        if (q >= 0)
          x[i1 + k - 1] =
              (1 - std::tanh(static_cast<float>(n + 1 - k) * q / fn) / std::tanh(q)) * L + a;
        else
          x[i1 + k - 1] = std::tanh(static_cast<float>(k - 1) * std::fabs(q) / fn) * L /
                              std::tanh(std::fabs(q)) +
                          a;
      }
      return;
  }
}

void TAVGridZones::MoveZone(int direction) {
  const int j = MoveSelected(direction);
  if (j >= 0) ListView->Select(j);
}

// --- the time grid ---

TAVTimeZones::TAVTimeZones(ModelState& state, TAMacros& macros) : TAVZoneList(state, macros) {}

void TAVTimeZones::Read(TAFile& file) {
  ReadTrackedSection(file, "Time Grid", ExtraStatements, [&](TAFile& f) {
    // A TZone with any other number of values is refused and so kept as an extra statement.
    if (!SameAsciiPrefix(f.StmtQualifier, "TZone") || f.StmtValueCount != 5) return false;
    std::unique_ptr<TTimeZone> z = NewZone();
    const std::vector<std::string>& v = f.StmtValues;
    z->TimeBegin.TakeText(v[0]);
    z->TimeEnd.TakeText(v[1]);
    z->TimeStep.TakeText(v[2]);
    z->OutputStep.TakeText(v[3]);
    z->StepLaw.SetText(v[4]);
    Zones.push_back(std::move(z));
    return true;
  });
}

void TAVTimeZones::WriteTo(std::vector<std::string>& list) const {
  for (const auto& z : Zones)
    gui::AddWrappedLine(list,
                        " TZone(" + z->TimeBegin.Text + "," + z->TimeEnd.Text + "," +
                            z->TimeStep.Text + "," + z->OutputStep.Text + "," +
                            z->StepLaw.WrittenIdent() + ")",
                        kStatementWidth);
  WriteExtraStatements(list, ExtraStatements);
}

void TAVTimeZones::MoveZone(int direction) {
  MoveSelected(direction);
}

}  // namespace cw
