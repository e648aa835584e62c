// The structured grid of a case and its time grid. Each grid axis ([XR Grid], [YFI Grid],
// [ZZ Grid]) is a start value and a sequence of zones of a length, a number of cells, a
// stretching ratio and a stretching law; the axis computes its node coordinates, which the
// case scene draws as grid lines. The time grid ([Time Grid]) is a list of time zones. Every
// number is a value of the case (a number or an expression over the macro variables); the
// dialogs edit the zones through a bound list view.
//
// Both readers take the form casewright writes, zone(L,n,q,law) and TZone(...), and the form
// of casebuild's own K-files, Zone(1) = L, n, q, kind; a law is read by its identifier or by
// its code. What no reader takes (a zone of other than four values, Rin of an axis without a
// start value) is kept and written after the marker of extra statements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAValues.h"

namespace cw {

// The stretching law of a zone: the index of TGridZone::Law (casebuild's distribution kind).
enum class GridLaw : int { SYM = 0, ASYM = 1, DNS_COS = 2, DNS_TANH = 3 };

struct TGridZone {
  TGridZone(ModelState& state, TAMacros& macros);
  TGridZone(const TGridZone&) = delete;
  TGridZone& operator=(const TGridZone&) = delete;

  TAVInt Cells;    // 1, 1..10000
  TAVReal Length;  // 1, 0..1e20
  TAVReal Ratio;   // 1, -5..5
  TAVSelect Law;   // SYM, ASYM, DNS_COS, DNS_TANH
};

struct TTimeZone {
  TTimeZone(ModelState& state, TAMacros& macros);
  TTimeZone(const TTimeZone&) = delete;
  TTimeZone& operator=(const TTimeZone&) = delete;

  TAVReal TimeBegin, TimeEnd, TimeStep, OutputStep;  // without range, "0"
  TAVSelect StepLaw;                                 // tsCONST
};

// The list rows of the dialogs: a grid zone shows its length, cells, law and ratio; a time
// zone its start, end, step, output step and law.
ListRow ZoneRow(const TGridZone& z);
ListRow ZoneRow(const TTimeZone& z);

// A list of zones with its list view: what the grid axes and the time grid share.
template <class Zone>
class TAVZoneList {
 public:
  TAVZoneList(ModelState& state, TAMacros& macros) : Macros(&macros), State(&state) {}
  TAVZoneList(const TAVZoneList&) = delete;
  TAVZoneList& operator=(const TAVZoneList&) = delete;

  ListPort* ListView = nullptr;  // the bound list view (not owned); null when none
  TAMacros* Macros;              // not owned
  std::vector<std::unique_ptr<Zone>> Zones;
  // The statements of the section that no reader took, as read.
  std::vector<std::string> ExtraStatements;

  int Count() const { return static_cast<int>(Zones.size()); }
  Zone& GetZone(int index) { return *Zones.at(index); }
  const Zone& GetZone(int index) const { return *Zones.at(index); }
  // A zone with the defaults.
  std::unique_ptr<Zone> NewZone() const { return std::make_unique<Zone>(*State, *Macros); }

  // Binds the view (null unbinds); a bound view shows one row per zone.
  void SetGrid(ListPort* view);
  // Rewrites the row of the zone.
  void UpdateRow(int index);
  // Appends a default zone (its row appended and selected when a view is bound); the case is
  // changed. The new index.
  int AddZone();
  // Deletes the zone of the one selected row.
  void DeleteZone();

 protected:
  // Exchanges the zone of the one selected row with the next one (direction 1) or the one
  // before (any other direction) and rewrites both rows; the case is changed whenever a row
  // was selected. The index the zone moved to, -1 when none moved.
  int MoveSelected(int direction);

  ModelState* State;
};

class TAVGridZones : public TAVZoneList<TGridZone> {
 public:
  // title: "XR Grid", "YFI Grid" or "ZZ Grid".
  TAVGridZones(ModelState& state, std::string title, TAMacros& macros);

  std::string Title;
  TAVReal RIN;  // the start of the axis: 0, 0..1e20; only the XR axis has one
  // The node coordinates: the sum of the cells plus 1, or x0 and x0 + 1 without a zone.
  std::vector<float> Nodes;

  // Whether the axis has a start value (its title begins with "XR").
  bool IsXR() const;
  // Appends the zones of the section (nothing changes when it is absent) and builds the nodes.
  void Read(TAFile& file);
  // The framed header, RIN (XR only, always), one zone(L,n,q,law) line per zone, and the
  // extra statements.
  void WriteTo(std::vector<std::string>& list) const;
  // The sum of the stored lengths (0 without zones).
  float TotalLength() const;
  // Re-evaluates the length, cells and ratio of every zone through the macros.
  void Update();
  // Rebuilds Nodes from the stored values.
  void BuildNodes();
  // Nodes i1 := a and i2 := b, and between them by the law with ratio q. A ratio for which
  // the law has no distribution (a sum of 0 or beyond the floats for SYM and ASYM, 0 for
  // DNS_TANH) gives equal cells.
  void DistributeNodes(int law, float a, float b, int i1, int i2, float q);
  // MoveSelected, then the moved zone's row is the selected one.
  void MoveZone(int direction);
};

class TAVTimeZones : public TAVZoneList<TTimeZone> {
 public:
  TAVTimeZones(ModelState& state, TAMacros& macros);

  // Appends the TZone statements of [Time Grid] (nothing changes when it is absent).
  void Read(TAFile& file);
  // One TZone(...) line per zone and the extra statements; the header is the caller's.
  void WriteTo(std::vector<std::string>& list) const;
  // MoveSelected; the selection stays on the old index, which shows the other zone.
  void MoveZone(int direction);
};

}  // namespace cw
