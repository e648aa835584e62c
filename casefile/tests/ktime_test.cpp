// [TIME GRID] of the golden compiled case formulas.kid read back through its key table.
#include "casefile/ktime.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The section's lines are parsed one at a time and stored by their index, so several lines can
// fill different fields of one zone. The null check must come first, because the loop reads
// through the section pointer.
TEST(KidTimeGrid, ZonesOfTheGoldenCaseByIndex) {
  std::vector<std::string> lines;
  std::ifstream in(std::string(KV_TESTDATA) + "/kid/formulas.kid");
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const std::vector<cf::KidSection> sections = cf::splitKidSections(lines);
  const cf::KidSection* s = cf::findKidSection(sections, cf::kSectionTimeGrid);
  ASSERT_NE(s, nullptr);
  std::vector<cf::KidTimeZone> zones;
  for (const std::string& l : s->lines) {
    cf::KidLine k;
    ASSERT_TRUE(cf::parseKidLine(l, k)) << l;
    ASSERT_GE(k.index, 1) << l;
    // Indices count from 1: index 2 makes room for two zones and lands in zones[1]. The check
    // above keeps index 0 from reaching below the vector, and growing leaves the fields already
    // read in place.
    if (static_cast<std::size_t>(k.index) > zones.size()) zones.resize(k.index);
    EXPECT_EQ(cf::readField<cf::KidTimeZone>(cf::kTimeZoneFields, k, zones[k.index - 1]),
              cf::KidRead::Read)
        << l;
  }
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[0].dTime, 0.01f);
  EXPECT_EQ(zones[0].StepTimeRes, 0.5f);
  EXPECT_EQ(zones[1].BegTime, 2.0f);
  EXPECT_EQ(zones[1].EndTime, 3.0f);
  EXPECT_EQ(zones[1].ModelChange, 1);
}

}  // namespace
