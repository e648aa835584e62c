// The small routines of the unstructured grid's objects: the next face mark and the listing
// name of an object's type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/cousOBJ.h"

namespace {

co::CoObjects objects(const std::vector<std::pair<std::int32_t, std::int32_t>>& ustype_id) {
  co::CoObjects o;
  for (const auto& [us, id] : ustype_id) {
    co::CoObject ob;
    ob.USType = us;
    ob.ObjID = id;
    o.list.push_back(ob);
  }
  return o;
}

// The next mark comes after the marks of the objects by mark (cells or faces, USType 1, 2);
// a point's cell number, a box's 0 and a surface's direction are no marks; without objects the
// mark is 1, for 0 marks the faces of no object.
TEST(CousNextObjectID, AfterTheLargestMark) {
  const struct {
    std::vector<std::pair<std::int32_t, std::int32_t>> objects;
    std::int32_t want;
  } cases[] = {
      {{}, 1},
      {{{3, 57}, {4, 0}, {5, 2}}, 1},
      {{{1, 4}, {2, 9}, {2, 3}, {3, 500}}, 10},
      {{{2, 1}, {1, 1}}, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(co::cousNextObjectID(objects(c.objects)), c.want);
}

TEST(CousObjectTypeName, EightCharactersByType) {
  const struct {
    std::int32_t kind;
    bool wall;
    const char* want;
  } cases[] = {{1, false, "Volume  "}, {2, false, "Surface "}, {3, false, "POINT   "},
               {4, false, "BS      "}, {4, true, "BS(Wall)"},  {5, true, "FS-face "},
               {6, true, "SF-face "},  {7, false, "SS-face "}, {8, false, "???     "}};
  co::CoObjects o;
  for (const auto& c : cases) {
    co::CoObject ob;
    ob.Kind = c.kind;
    ob.IsWall = c.wall;
    o.list.push_back(ob);
  }
  for (std::size_t k = 0; k < std::size(cases); ++k)
    EXPECT_EQ(co::cousObjectTypeName(o, static_cast<int>(k + 1)), cases[k].want);
}

}  // namespace
