#include "gui/preproc/model/TPatch.h"

#include "gui/common/kvTextLines.h"

namespace cw {

namespace {

using K = PatchKind;
using T = PatchTypeItem;

const std::vector<std::string> kKindIdents = {"DPatch", "Patch", "2DPatch", "3Dpatch", "RoTPATCH"};
const std::vector<std::string> kKindCaptions = {"Граница РО", "Обычный Patch", "Двумерный Patch",
                                                "Трехмерный Patch", "Повернутый Patch"};
const std::vector<std::string> kSideCaptions = {"Начало X", "Конец X",  "Начало Y",
                                                "Конец Y",  "Начало Z", "Конец Z"};
const std::vector<std::string> kSurfSideCaptions = {"Правая", "Левая"};
const std::vector<std::string> kDirectionCaptions = {"Вдоль X", "Вдоль Y", "Вдоль Z"};
// The rotation axis: its number is its identifier, and a formula may give it.
constexpr cf::KFileCode kAxisCodes[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};
const std::vector<std::string> kAxisCaptions = {"Нет", "Вокруг X", "Вокруг Y", "Вокруг Z"};

const char* const kTypeTexts[] = {"3D СтенкаГраницы",    "3D ПоверхностьГраница",
                                  "СтенкаГраницы",       "ПоверхностьГраницы",
                                  "Жидкость/Газ",        "Твердое тело",
                                  "Пористая зона",       "Точка для источника",
                                  "Объем для источника", "Поверхность для источника"};

std::string Quoted(const std::string& s) {
  return '"' + s + '"';
}

// A number read from a statement: a text that does not evaluate or breaks the range is kept
// as written (the value its default), so it is written back as it was read.
template <class N>
void SetNumberText(N& v, const std::string& text) {
  if (v.SetText(text)) return;
  v.Text = text;
  v.Kept = true;
}

}  // namespace

const char* PatchTypeText(int typeIndex) {
  if (typeIndex < 0 || typeIndex >= static_cast<int>(std::size(kTypeTexts))) return "Не определен";
  return kTypeTexts[typeIndex];
}

TPatch::TPatch(ModelState& state, TAMacros& macros, std::string installDir,
               TMaterialRenamed renamed)
    : Macros(&macros),
      Kind(state, kKindIdents, kKindCaptions, static_cast<int>(K::Patch)),
      Name(state, "?"),
      PatchType(state, macros, cf::kPatchTypeCodes, {}, 0),
      Side(state, macros, cf::kSideCodes, kSideCaptions, 0),
      SurfSide(state, macros, cf::kSurfSideCodes, kSurfSideCaptions, 0),
      X(state, macros),
      Y(state, macros),
      Z(state, macros),
      DX(state, macros),
      DY(state, macros),
      DZ(state, macros),
      Direction(state, macros, cf::kDirectionCodes, kDirectionCaptions, 0),
      Material(state, ""),
      PorousZone(state, ""),
      Axis(state, macros, kAxisCodes, kAxisCaptions, 0),
      Angle(state, macros, 0, -180, 180),
      Level(state, macros, 1, 1, 8),
      State(&state),
      InstallDir(std::move(installDir)) {
  // "*": no direction; it has no code (casebuild refuses any axis but 1 .. 3), so the code 0
  // stands for it.
  Direction.Idents.insert(Direction.Idents.begin(), "*");
  Direction.Captions.insert(Direction.Captions.begin(), "Нет");
  Direction.Codes.insert(Direction.Codes.begin(), 0);
  Material.OnTextChange = std::move(renamed);
  CalcViewCode();
}

bool TPatch::Read(TAFile& file) {
  Kind.SetByIdent(file.StmtQualifier);
  std::vector<std::string> errors;
  ReadValues(file, errors);
  if (errors.empty()) return true;
  std::string text = "Патч=\"" + (file.StmtValueCount > 0 ? file.StmtValues[0] : "") + '"';
  for (const std::string& e : errors) text += "\n" + e;
  State->Notifier->ErrorBox(text);
  return false;
}

void TPatch::ReadValues(TAFile& file, std::vector<std::string>& errors) {
  const int n = file.StmtValueCount;
  const auto value = [&file](int i) -> const std::string& { return file.StmtValues[i - 1]; };
  // Too few values end the statement: what was read stays, the geometry is not updated.
  const auto enough = [&](int count) {
    if (n >= count) return true;
    errors.push_back(kPatchCountError);
    return false;
  };
  const K kind = GetKind();
  if (!enough(kind == K::DPatch ? 3 : 8)) return;
  Name.SetText(value(1));
  PatchType.SetText(value(2));
  if (kind == K::DPatch) {
    Side.SetText(value(3));
    UpdateGeometry();
    return;
  }
  TAVReal* const box[] = {&X, &Y, &Z, &DX, &DY, &DZ};
  for (int i = 0; i < 6; ++i) SetNumberText(*box[i], value(3 + i));
  const T type = GetType();
  // A Point ends after its box (a rotated one has its axis, angle and level), a Surface after
  // its side, whatever the kind; the kind's values are counted only where they are read.
  if (type == T::Point && kind != K::RotPatch) {
    UpdateGeometry();
    return;
  }
  if (type == T::Surface) {
    if (!enough(9)) return;
    SurfSide.SetText(value(9));
    UpdateGeometry();
    return;
  }
  int j = 9;
  switch (kind) {
    case K::Patch2D:
      if (!enough(10)) return;
      // a file that cannot be read is shown, and the statement goes on
      if (!SetGeoFile(value(9), kGeoContour)) errors.push_back(kPatch2GRError);
      Direction.SetText(value(10));
      j = 11;
      break;
    case K::Patch3D:
      if (!enough(9)) return;
      if (!SetGeoFile(value(9), kGeoTriangles)) errors.push_back(kPatchSurfaceError);
      j = 10;
      break;
    case K::RotPatch:
      if (!enough(10)) return;
      Axis.SetText(value(9));
      SetNumberText(Angle, value(10));
      j = 11;
      break;
    default:
      break;
  }
  if (type == T::Flow || type == T::Struct) {
    if (!enough(j)) return;
    Material.SetText(value(j));
    j += 1;
  } else if (type == T::Porous) {
    if (!enough(j + 1)) return;
    Material.SetText(value(j));
    PorousZone.SetText(value(j + 1));
    j += 2;
  }
  if (j == n) SetNumberText(Level, value(j));
  UpdateGeometry();
}

void TPatch::WriteTo(std::vector<std::string>& list) const {
  const K kind = GetKind();
  const T type = GetType();
  std::string s = Kind.GetIdent();
  s += '(';
  s += Quoted(Name.Text);
  // appended piece by piece: GCC 12 warns wrongly about operator+ on these
  const auto field = [&s](const std::string& text) {
    s += ',';
    s += text;
  };
  field(PatchType.WrittenIdent());
  if (kind == K::DPatch) {
    field(Side.WrittenIdent());
  } else {
    for (const TAVReal* v : {&X, &Y, &Z, &DX, &DY, &DZ}) field(v->Text);
    if (type == T::Surface) {
      field(SurfSide.WrittenIdent());
    } else if (type != T::Point || kind == K::RotPatch) {
      // a Volume patch as the block types: its kind's values and its level
      if (kind == K::Patch2D) {
        field(Quoted(GeoName));
        field(Direction.WrittenIdent());
      }
      if (kind == K::Patch3D) field(Quoted(GeoName));
      if (kind == K::RotPatch) {
        field(Axis.WrittenIdent());
        field(Angle.Text);
      }
      if (type == T::Flow || type == T::Struct || type == T::Porous) field(Quoted(Material.Text));
      if (type == T::Porous) field(Quoted(PorousZone.Text));
      if (Level.Value != 1 || Level.Kept) field(Level.Text);
    }
  }
  s += ')';
  gui::AddWrappedLine(list, s, kStatementWidth);
}

int TPatch::CalcViewCode() {
  // class and sub-index of each type in the order of PatchTypeItem; a sub-index 0 is the level
  static constexpr int kClass[][2] = {{2, 0}, {2, 0}, {1, 8}, {1, 7}, {4, 0},
                                      {3, 0}, {5, 0}, {1, 6}, {1, 4}, {1, 5}};
  int c = 1, s = 10;
  if (GetKind() == K::DPatch) {
    s = GetType() == T::BS ? 9 : 10;
  } else {
    c = kClass[PatchType.GetIndex()][0];
    s = kClass[PatchType.GetIndex()][1];
    if (s == 0) s = Level.Value;
  }
  ViewCode = 16 * c + s + 99;
  return ViewCode;
}

void TPatch::Assign(const TPatch& source) {
  Checked = false;
  Kind.Assign(source.Kind);
  PatchType.Assign(source.PatchType);
  Side.Assign(source.Side);
  SurfSide.Assign(source.SurfSide);
  Direction.Assign(source.Direction);
  Axis.Assign(source.Axis);
  Name.SetText(source.Name.Text);
  X.Assign(source.X);
  Y.Assign(source.Y);
  Z.Assign(source.Z);
  DX.Assign(source.DX);
  DY.Assign(source.DY);
  DZ.Assign(source.DZ);
  Material.Assign(source.Material);
  PorousZone.Assign(source.PorousZone);
  Angle.Assign(source.Angle);
  Level.Assign(source.Level);
  ViewCode = source.ViewCode;
  GeoForm = source.GeoForm;
  Point = source.Point;
  PlaneCoord = source.PlaneCoord;
  TopCoord = source.TopCoord;
  ContourCount = source.ContourCount;
  ContourX = source.ContourX;
  ContourY = source.ContourY;
  TriangleCount = source.TriangleCount;
  Triangles = source.Triangles;
  // the copy is saved with its file and maps its contour or surface as the source does
  GeoName = source.GeoName;
  GeoMin = source.GeoMin;
  GeoMax = source.GeoMax;
  GeoSize = source.GeoSize;
  GeoReadKind = source.GeoReadKind;
}

}  // namespace cw
