// In-process tests of the variant records, the formula-record mapping and the lists that the
// user-code generator reads (a whole compile run through coMain).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "compile/coContext.h"
#include "compile/coKid.h"
#include "compile/comain.h"
#include "compile/copar.h"
#include "os/atOS.h"

namespace {

namespace fs = std::filesystem;

TEST(CoVariant, InitAndFree) {
  co::TVariant v;
  co::coInitVariant(v, 2.5f);
  EXPECT_EQ(v.Kind, 0);
  EXPECT_EQ(v.Value, 2.5f);
  EXPECT_EQ(v.Name, std::string(32, ' '));
  co::coInitVariant(v);  // without a value: kind -1, the old value stays
  EXPECT_EQ(v.Kind, -1);
  EXPECT_EQ(v.Value, 2.5f);
  v.Kind = 4;
  v.Table = {1, 2};
  v.hastable = true;
  v.NoPointTable = 1;
  co::coFreeVariant(v);
  EXPECT_TRUE(v.Table.empty());
  EXPECT_FALSE(v.hastable);
  EXPECT_EQ(v.Kind, 4);
  EXPECT_EQ(v.NoPointTable, 1);
  co::coFreeVariant(v);  // a second release does nothing
  v.Kind = 3;            // a formula never allocated
  co::coFreeVariant(v);
  EXPECT_FALSE(v.hascode);
}

TEST(CoVariant, MapFieldName) {
  struct Case {
    const char* rec;
    int typemesh;
    const char* want;  // trimmed; "" = unchanged
  } cases[] = {
      {" p#XP", 1, ""},           {" p#XP", 3, "f#XP"},       {" p#yp", 4, "f#YP"},
      {" p#ZP", 3, "f#ZP"},       {" p#VOL", 3, "f#VOLUME"},  {" p#VOL", 2, ""},
      {" p#YPLUS", 1, "f#YPLUS"}, {" p#YPLUS", 3, "f#YPLUS"}, {" p#L2ZONE", 2, "f#L2ZONE"},
      {" p#YPLUSMAX", 1, ""},     {" p#MYL2ZONE", 3, ""},     {" p#XPOS", 3, ""},
      {" c#1.5", 3, ""},          {" s#P#YPLUS", 1, ""},
  };
  for (const auto& k : cases) {
    co::CoContext c;
    c.mainset.typemesh = k.typemesh;
    c.mainset.unstructured = k.typemesh == 3 || k.typemesh == 4;
    std::string rec = std::string(k.rec) + std::string(32 - std::string(k.rec).size(), ' ');
    const std::string before = rec;
    co::coMapFieldName(c, rec);
    ASSERT_EQ(rec.size(), 32u) << k.rec;
    if (*k.want == '\0')
      EXPECT_EQ(rec, before) << k.rec;
    else
      EXPECT_EQ(rec, std::string(k.want) + std::string(32 - std::string(k.want).size(), ' '))
          << k.rec;
  }
}

TEST(CoVariant, ValueTexts) {
  EXPECT_EQ(co::coRealToStr(0.0f), "0.00000");
  EXPECT_EQ(co::coRealToStr(1234567.0f), "1.234567E+06");
  EXPECT_EQ(co::coRealToStr(0.05f), "5.000000E-02");
  EXPECT_EQ(co::coRealToStr(123457.0f), "123457.");
  EXPECT_EQ(co::coIntToStr(-17), "-17");
  EXPECT_EQ(co::coLogToStr(true), "T");
}

// Compiles a K-file in-process and returns the context as the final stop left it.
struct Compiled {
  int rc = -1;
  co::CoContext c;
};

void compile(Compiled& out, const fs::path& dir, const std::string& text) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string prefix = (dir / "out").string();
  out.c.set.args = {(dir / "case.k").string(), "-nologo"};
  std::string k = text;
  const std::size_t p = k.find("PREFIX");
  if (p != std::string::npos) k.replace(p, 6, prefix);
  std::ofstream(dir / "case.k") << k;
  try {
    co::coMain(out.c);
  } catch (const ft::StopError& e) {
    out.rc = e.code;
  }
}

const char* kCase =
    "[Macro Variables]\n[Main]\nPrefixResFiles = PREFIX\nWayOfSolve = 2\nTypeMesh = 3\n"
    "[Special Data]\n[Parall]\n[PHI Variables]\nUsed(P, T)\n"
    "Init(\"P\") = Virtual(Body)\nInit(\"T\") = Exter(Ext1)\n"
    "[Solver]\n[Control]\n[User Data]\nvar(a, b, d)\na = External(Ext1)\nb = exter(EXT1)\n"
    "d = Internal(Solv)\n"
    "[Internal Sources]\n[VF Body]\n x = 1\n";

TEST(CoVariant, CallLinesAndDeclarations) {
  Compiled r;
  compile(r, fs::temp_directory_path() / ("covariant_" + std::to_string(::getpid())), kCase);
  ASSERT_EQ(r.rc, 2);
  const co::CoUserCode& u = r.c.usercode;
  EXPECT_EQ(u.calllines,
            (std::vector<std::string>{"   CALL acSetObjVariantSub('PHI.INIT',    1,    0,Body)",
                                      "   CALL acSetObjVariantSub('PHI.INIT',    2,    0,Ext1)",
                                      "   CALL acSetOneVariantSub('A',A,Ext1)",
                                      "   CALL acSetOneVariantSub('B',B,EXT1)"}));
  // the same routine in another letter case is the same declaration
  EXPECT_EQ(u.decllines, (std::vector<std::string>{" EXTERNAL Ext1"}));
  ASSERT_EQ(u.vfsections.size(), 1u);
  EXPECT_EQ(r.c.sections[u.vfsections[0] - 1].name, "VF BODY");
  // monitor point outside every cell of the (still empty) unstructured grid: cell 1
  EXPECT_EQ(r.c.control.idmon, 1);
  fs::remove_all(fs::temp_directory_path() / ("covariant_" + std::to_string(::getpid())));
}

}  // namespace
