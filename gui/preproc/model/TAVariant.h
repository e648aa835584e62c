// The variant values of a case and the user blocks of a K-file. A variant is a value that
// need not be a number: a constant, a virtual function of the case, an external or internal
// routine of the solver, a formula or a point table, written Key = Kind(argument). The kind
// words are read as casebuild reads them, and the value's text is written back as read; a
// value of a kind casebuild does not know keeps its text too.
//
// TAVirtFunctions keeps the blocks [vf <name>] and [$$ <name>] of a K-file, wherever they
// stand, as raw lines: they are written after the last section.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/preproc/model/ModelState.h"
#include "gui/preproc/model/Ports.h"
#include "gui/preproc/model/TAFile.h"
#include "gui/preproc/model/TAValues.h"

namespace cw {

// The index of TAVariant::Kind.
enum class VariantKind : int { Const = 0, Virtual, External, Internal, myForm, myTable };

// One user block: its name and its lines up to the next line that begins with '['.
struct TUserBlock {
  std::string Name;
  std::vector<std::string> Lines;
};

class TAVirtFunctions {
 public:
  TAFile* KFile = nullptr;               // the reader last read from (not owned)
  std::vector<TUserBlock> VfBlocks;      // [vf <name>]
  std::vector<TUserBlock> DollarBlocks;  // [$$ <name>]

  // Every block of the file, in file order per kind, with its raw lines (comments and blank
  // lines included).
  void Read(TAFile& file);
  // Per block an empty line (unless the list already ends with one, as a block that ends in a
  // blank line leaves it), its header "[vf <name>]" or "[$$ <name>]", and its lines: the vf
  // blocks first.
  void WriteTo(std::vector<std::string>& list) const;
};

class TAVariant : public TAValue {
 public:
  TAVariant(ModelState& state, TAVirtFunctions* virtFunctions);
  TAVariant(const TAVariant&) = delete;
  TAVariant& operator=(const TAVariant&) = delete;

  std::string Text = "0.0";        // the value as written and shown: 0.0, myForm(x*2)
  std::string Default = "0.0";     // a Text equal to it is not written
  ButtonEditPort* Edit = nullptr;  // not owned
  TAVirtFunctions* VirtFunctions;  // the case's blocks (not owned)
  TAVSelect Kind;
  std::string ConstText = "0.0";
  std::vector<std::string> PresetIdents, PresetCaptions;
  std::string VirtualName, ExternalName, InternalName;
  std::string FormulaText = "0.0";
  std::string TableText;  // inside myTable(...)

  // The key of the section; absent: the default constant. A kind casebuild does not know
  // gives the box "Ошибка в операторе= ..." and keeps its text.
  void Read(TAFile& file, std::string_view section, std::string_view key);
  // The reader's current statement; false for an unknown kind (the text kept, no box).
  bool ReadValue(TAFile& file);
  // Name = Text when it differs from the default, always, kept or stated and so marked.
  void WriteTo(std::vector<std::string>& list) const;
  void SetConst(const std::string& text);
  // Text rebuilt from the kind and its member, after an edit.
  void UpdateText();
  // Binds the edit (null unbinds): its button opens the variant dialog; it shows Text.
  void SetEdit(ButtonEditPort* edit);
  // Runs the variant dialog on this value (ModelState::EditVariant) and shows Text; a changed
  // Text changes the case.
  void EditButtonClick();
  // The preset constants offered by the dialog and their captions (at least as many).
  void SetPresets(const std::vector<std::string>& idents, const std::vector<std::string>& captions);
  // Copies the texts and the kind (by identifier); not the default, name, edit, presets or
  // write rule.
  void Assign(const TAVariant& source);
};

}  // namespace cw
