/*
 * Reads and writes the raw user blocks of a K-file and the variant values, whose text may be a
 * constant or a call such as myForm(x*2). A variant holds its value twice: Text, which is written
 * and shown, and one member per kind holding the bare argument. Reading fills both from the
 * reader's current statement, while after an edit UpdateText derives Text from the kind and its
 * member. Writing uses Text alone, so the spelling read from the file survives until something
 * changes it.
 */
#include "gui/preproc/model/TAVariant.h"

#include "gui/common/kvTextLines.h"

namespace cw {

// --- user blocks ---

namespace {

// The prefix carries its trailing space and must be the same one WriteBlocks gets, or the headers
// would not survive a read and a write.
void ReadBlocks(TAFile& file, const std::vector<std::string>& names, const char* prefix,
                std::vector<TUserBlock>& blocks) {
  blocks.clear();
  for (const std::string& name : names) {
    TUserBlock b{name, {}};
    file.ReadSection(prefix + name, b.Lines);
    blocks.push_back(std::move(b));
  }
}

void WriteBlocks(std::vector<std::string>& list, const std::vector<TUserBlock>& blocks,
                 const char* prefix) {
  for (const TUserBlock& b : blocks) {
    // The empty test guards back(); an empty list gets the blank line too.
    if (list.empty() || !list.back().empty()) list.emplace_back();
    list.push_back(BracketedHeader(prefix, b.Name));
    list.insert(list.end(), b.Lines.begin(), b.Lines.end());
  }
}

}  // namespace

void TAVirtFunctions::Read(TAFile& file) {
  KFile = &file;
  std::vector<std::string> vf, dollar;
  file.ListBlockNames(vf, dollar);
  ReadBlocks(file, vf, "vf ", VfBlocks);
  ReadBlocks(file, dollar, "$$ ", DollarBlocks);
}

void TAVirtFunctions::WriteTo(std::vector<std::string>& list) const {
  WriteBlocks(list, VfBlocks, "vf ");
  WriteBlocks(list, DollarBlocks, "$$ ");
}

// --- variants ---

TAVariant::TAVariant(ModelState& state, TAVirtFunctions* virtFunctions)
    : TAValue(state),
      VirtFunctions(virtFunctions),
      Kind(state, {"Const", "Virtual", "External", "Internal", "myForm", "myTable"},
           {"Постоянная", "Виртуальная Функция", "Внешняя Функция", "Внутренняя", "Формула",
            "Таблица"},
           0) {}

void TAVariant::Read(TAFile& file, std::string_view section, std::string_view key) {
  Name = std::string(key);
  Kept = false;
  // "?" stands for an absent key. Otherwise GetValue has left the statement's parts in the reader,
  // where ReadValue picks them up, so no other read may come between.
  if (file.GetValue(section, key) == "?") {
    Stated = false;
    SetConst(Default);
    return;
  }
  if (!ReadValue(file)) State->Notifier->ErrorBox(StatementErrorText(section, key));
}

// Needs a statement with at least one value, because front() is taken unchecked. Name is not set
// here, and the members of the other kinds keep what they held.
bool TAVariant::ReadValue(TAFile& file) {
  Text = file.StmtValueText;
  Stated = true;
  Kept = false;
  const std::string& q = file.StmtQualifier;
  const std::string& first = file.StmtValues.front();
  // the kind words as casebuild takes them: Const, myForm and myTable whole, the routine
  // kinds by their first letters
  if (q.empty() || SameAsciiCase(q, "Const")) {
    ConstText = first;
    Kind.SetByIdent("Const");
  } else if (SameAsciiPrefix(q, "Virt")) {
    VirtualName = first;
    Kind.SetByIdent("Virtual");
  } else if (SameAsciiPrefix(q, "Exter")) {
    ExternalName = first;
    Kind.SetByIdent("External");
  } else if (SameAsciiPrefix(q, "Inter")) {
    InternalName = first;
    Kind.SetByIdent("Internal");
  } else if (SameAsciiCase(q, "myForm")) {
    FormulaText = first;
    Kind.SetByIdent("myForm");
  } else if (SameAsciiCase(q, "myTable")) {
    // A table takes the whole text inside the parentheses, since first holds only the first of its
    // values.
    TableText = file.StmtValueBody;
    Kind.SetByIdent("myTable");
  } else {
    // casebuild stops on it; the text stays so that nothing the user wrote is lost
    ConstText = Default;
    Kind.SetByIdent("Const");
    Kept = true;
    return false;
  }
  return true;
}

void TAVariant::WriteTo(std::vector<std::string>& list) const {
  // The comparison is between texts, not numbers: with the default "0.0", a value "0" differs and
  // is written.
  WriteStatement(list, Text != Default, Name + " = " + Text);
}

void TAVariant::SetConst(const std::string& text) {
  ConstText = text;
  Kind.SetByIdent("Const");
  Text = ConstText;
}

void TAVariant::UpdateText() {
  const int k = Kind.GetIndex();
  const std::string* member = nullptr;
  // The cast relies on Kind's identifiers standing in the order of VariantKind. Index 4 with
  // FormulaText "x*2" gives "myForm(x*2)"; a constant is written bare.
  switch (static_cast<VariantKind>(k)) {
    case VariantKind::Const:
      Text = ConstText;
      return;
    case VariantKind::Virtual:
      member = &VirtualName;
      break;
    case VariantKind::External:
      member = &ExternalName;
      break;
    case VariantKind::Internal:
      member = &InternalName;
      break;
    case VariantKind::myForm:
      member = &FormulaText;
      break;
    case VariantKind::myTable:
      member = &TableText;
      break;
    default:
      return;
  }
  Text = Kind.GetIdent() + "(" + *member + ")";
}

void TAVariant::SetEdit(ButtonEditPort* edit) {
  Edit = edit;
  if (Edit == nullptr) return;
  // The handler captures this, so the variant must outlive the control's use of it.
  Edit->SetOnButtonClick([this] { EditButtonClick(); });
  Edit->SetText(Text);
}

void TAVariant::EditButtonClick() {
  const std::string before = Text;
  if (State->EditVariant) State->EditVariant(*this);
  // Only a changed Text counts as an edit; MarkEdited then also clears Kept.
  if (Text != before) MarkEdited();
  if (Edit != nullptr) Edit->SetText(Text);
}

void TAVariant::SetPresets(const std::vector<std::string>& idents,
                           const std::vector<std::string>& captions) {
  PresetIdents = idents;
  PresetCaptions.clear();
  for (std::size_t i = 0; i < idents.size(); ++i)
    PresetCaptions.push_back(i < captions.size() ? captions[i] : std::string());
}

void TAVariant::Assign(const TAVariant& source) {
  // Text is copied, not rebuilt: for a kept value UpdateText would give only the constant in
  // ConstText and lose the text as read.
  Text = source.Text;
  ConstText = source.ConstText;
  VirtualName = source.VirtualName;
  ExternalName = source.ExternalName;
  InternalName = source.InternalName;
  FormulaText = source.FormulaText;
  TableText = source.TableText;
  Kind.SetByIdent(source.Kind.GetIdent());
  CopyState(source);
}

}  // namespace cw
