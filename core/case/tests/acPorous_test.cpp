// The porous models of the case in a serial run: the two reading passes and the rotation
// terms (test catalogue: text N reads "C<N>").
#include "core/case/acPorous.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing/hctest.h"

namespace {

using namespace hc;
using Lines = std::vector<std::string>;

using PorousCase = hctest::TablesCase;

// Two models, the parameter's value before its name; model 1 rotated by 90 degrees about
// axis 2, model 2 given an angle without an axis.
const char* kTwoModels =
    "[POROUS MODELS]\nPARAMVAL,1,2.5\nNAME,1,\"Bed\"\nNAMEVF,1,\"por_ball\"\nMASSMODE,1,2\n"
    "L2NAME,1,\"Tubes\"\nROTANGLE,1,90.\nROTDIR,1,2\nROTSBODY.Y,1,0.5\nROTBCENTRE.Z,1,-1.\n"
    "NAME,2,\"Plate\"\nROTANGLE,2,30.\nPARAMNAME,1,\"Bed.Porosity\"\nPARAMVAL,2,7.\n"
    "[MAIN]\nNOFSMODEL,0,2\nNOFSPARAM,0,2\n";

TEST(AcReadPorousModels, RecordsParametersAndRotation) {
  PorousCase t(kTwoModels);
  acReadPorousModels(t.c);
  const AcCase& s = t.c.cas;
  ASSERT_EQ(s.FSmodel.size(), 2);
  const TFSModel& bed = s.FSmodel(1);
  EXPECT_EQ(bed.Name, "Bed");
  EXPECT_EQ(bed.NameVF, "por_ball");
  EXPECT_EQ(bed.L2Name, "Tubes");
  EXPECT_EQ(bed.MassMode, 2);
  EXPECT_EQ(bed.RotSBody, (std::array<float, 3>{0, 0.5f, 0}));
  EXPECT_EQ(bed.ROTBCENTRE, (std::array<float, 3>{0, 0, -1.0f}));
  EXPECT_EQ(bed.ModelProc, nullptr);
  // 90 x 0.017453333 lies just beyond pi/2.
  EXPECT_NEAR(bed.CosRot, 0.0f, 1e-5f);
  EXPECT_LT(bed.CosRot, 0.0f);
  EXPECT_NEAR(bed.SinRot, 1.0f, 1e-6f);
  EXPECT_EQ(bed.Cos2Rot, bed.CosRot * bed.CosRot);
  EXPECT_EQ(bed.SinCosRot, bed.CosRot * bed.SinRot);
  EXPECT_EQ(bed.Sin2Rot, bed.SinRot * bed.SinRot);
  const TFSModel& plate = s.FSmodel(2);
  EXPECT_EQ(plate.RotAngle, 30.0f);
  EXPECT_EQ(plate.CosRot, 1.0f);
  EXPECT_EQ(plate.SinRot, 0.0f);
  EXPECT_EQ(plate.Cos2Rot, 1.0f);
  EXPECT_EQ(s.FSParamName(1), "Bed.Porosity");
  EXPECT_EQ(s.FSParamVal(1), 2.5f);
  EXPECT_EQ(s.FSParamName(2), "");
  EXPECT_EQ(s.FSParamVal(2), 7.0f);
}

// NoFSModel 0 allocates nothing and looks for no section.
TEST(AcReadPorousModels, NoModelsNoSection) {
  PorousCase t("[MAIN]\nNOFSPARAM,0,3\n");
  const hctest::Ended e = hctest::run([&] { acReadPorousModels(t.c); });
  EXPECT_EQ(e.code, INT_MIN);
  EXPECT_FALSE(t.c.cas.FSmodel.allocated);
  EXPECT_FALSE(t.c.cas.FSParamName.allocated);
}

// Numbers outside the tables stop with message 25, index 0 with 26, each with the key and the
// line; nothing is written beyond a table.
TEST(AcReadPorousModels, NumbersOutsideTheTables) {
  struct Case {
    const char* line;
    Lines console;
  };
  const Case cases[] = {
      {"NAME,3,\"X\"\n", {"C1 ,Line(KID)=     2", "C25", "Name"}},
      {"ROTSBODY.X,-1,1.\n", {"C1 ,Line(KID)=     2", "C25", "RotSBody.X"}},
      {"PARAMVAL,3,1.\n", {"C1 ,Line(KID)=     2", "C25", "ParamVal"}},
      {"ROTDIR,0,1\n", {"C1 ,Line(KID)=     2", "C26", "RotDir"}},
  };
  for (const Case& k : cases) {
    PorousCase t(std::string("[POROUS MODELS]\n") + k.line +
                 "[MAIN]\nNOFSMODEL,0,2\nNOFSPARAM,0,2\n");
    const hctest::Ended e = hctest::run([&] { acReadPorousModels(t.c); });
    EXPECT_EQ(e.code, 777) << k.line;
    EXPECT_EQ(e.console, k.console) << k.line;
  }
}

}  // namespace
