// The boundary conditions and the sources of a case: the sections [Boundary Conditions] and
// [Sources] give, for a solved variable on a patch (or on every patch), a condition type, a
// coefficient and a value: TYPE("<patch>.<variable>") = <type>, or COEF(...) = <coefficient>
// for a linearised one, and VAL(...) = <value>. TASOURCE is one entry, TASOURCES the list of one
// section; statements no reader takes are kept and written after the marker of extra statements.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAMacros.h"
#include "gui/preproc/model/TAValues.h"
#include "gui/preproc/model/TAVariant.h"

namespace cw {

// The kinds of TASOURCES.
inline constexpr int kSourcesKind = 0;
inline constexpr int kBoundaryKind = 1;

// The types of a boundary condition and of a source as written, and their captions.
extern const std::vector<std::string> kBoundaryTypeIdents, kBoundaryTypeCaptions;
extern const std::vector<std::string> kSourceTypeIdents, kSourceTypeCaptions;

class TASOURCE {
 public:
  TASOURCE(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions, bool isBoundary);
  TASOURCE(const TASOURCE&) = delete;
  TASOURCE& operator=(const TASOURCE&) = delete;

  TAMacros* Macros;  // not owned
  bool IsBoundary;
  TAVariant Coef;  // the type identifier itself for a type other than "*" and "none"
  TAVariant Val;
  TAVSelect SrcType;  // none (boundary conditions) or * (sources) by default

  // The reader's current statement named name: Coef and Type set the coefficient and, by its
  // text, the type (a boundary condition with a coefficient is never of type none); Val sets the
  // value. False for another name.
  bool ReadValue(const std::string& name, TAFile& file);
  // TYPE("<key>") = <coefficient> (COEF for type *) and VAL("<key>") = <value>; nothing for
  // type none. The key is the variable alone for patch "*".
  void WriteTo(const std::string& patch, const std::string& variable,
               std::vector<std::string>& list);
  void Assign(const TASOURCE& other);
  // The coefficient becomes the type identifier, "0" for none and *.
  void TypeToCoef();
  // Type none (boundary) or * (source), coefficient and value "0".
  void Reset();
  // Whether type, coefficient text or value text differ (texts compared exactly).
  bool Differs(const TASOURCE& other) const;
};

// One entry of the list: its patch ("*": every patch), its variable and itself.
struct TSourceEntry {
  std::string Patch;
  std::string Variable;
  std::unique_ptr<TASOURCE> Source;
};

class TASOURCES {
 public:
  TASOURCES(ModelState& state, TAMacros& macros, TAVirtFunctions* virtFunctions, int kind);
  TASOURCES(const TASOURCES&) = delete;
  TASOURCES& operator=(const TASOURCES&) = delete;

  TAVirtFunctions* VirtFunctions;  // not owned
  ListPort* ListView = nullptr;    // not owned
  TAMacros* Macros;                // not owned
  // The entries in the order read or added; keys compare without regard to letter case, and
  // the first of two equal keys is the one found.
  std::vector<TSourceEntry> Items;
  int Kind;                        // kSourcesKind or kBoundaryKind
  std::vector<std::string> Extra;  // the statements no reader took, as read

  int Count() const { return static_cast<int>(Items.size()); }
  // [Sources] or [Boundary Conditions], tracked; the header is the caller's.
  void Read(TAFile& file);
  void WriteTo(std::vector<std::string>& list);
  TASOURCE* Find(const std::string& patch, const std::string& variable);
  int IndexOf(const std::string& patch, const std::string& variable) const;
  TASOURCE& GetItem(int index) { return *Items.at(index).Source; }
  void GetNames(int index, std::string& patch, std::string& variable) const;
  // A new entry of the list's kind; with a bound view its row, selected. Its index.
  int Add(const std::string& patch, const std::string& variable);
  // A new boundary condition assigned from the entry; no row.
  int AddCopy(const std::string& patch, const std::string& variable, const TASOURCE& entry);
  // A copy of entry index under its key, at the end; its row selected. The new index.
  int Duplicate(int index);
  // The first entry of the key, if any.
  void Delete(const std::string& patch, const std::string& variable);
  // The entry of the one selected row with its row.
  void DeleteSelected();
  // Each part that differs (letter case aside) is replaced.
  void Rename(int index, const std::string& patch, const std::string& variable);
  // Binds the view (null unbinds) and fills it: variable; patch, type caption, coefficient,
  // value.
  void SetListView(ListPort* view);
  void UpdateItem(int index);

 private:
  std::unique_ptr<TASOURCE> NewSource(bool isBoundary) const;
  int Append(const std::string& patch, const std::string& variable,
             std::unique_ptr<TASOURCE> source);
  ListRow RowOf(int index) const;
  ModelState* State;
};

}  // namespace cw
