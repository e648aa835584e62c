/*
 * Checks the scene's small vector, comparison and colour routines against values worked out by
 * hand. Points, directions and GL colours share one four-float type, so a single helper compares
 * them all, w or alpha included. The tests share no state, and those for the comparisons and the
 * triangle axis loop over tables that mix plain cases with ones close to a tolerance. Only the
 * desktop colours have no fixed numbers: they are read from the application's palette, which
 * differs between desktops.
 */
#include "gui/scene/aTypes.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

namespace scene {
namespace {

// The fourth component is compared too, which shows whether a routine returns a direction (w 0) or
// keeps a point's w.
void ExpectPoint(const TAPoint4& p, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(p.x, x);
  EXPECT_FLOAT_EQ(p.y, y);
  EXPECT_FLOAT_EQ(p.z, z);
  EXPECT_FLOAT_EQ(p.w, w);
}

TEST(ATypes, NormalizeSignalsAZeroVectorAndLeavesIt) {
  TAPoint4 zero{0, 0, 0, 1};
  EXPECT_EQ(NormalizePoint3D(zero), nullptr);
  ExpectPoint(zero, 0, 0, 0, 1);
  TAPoint4 p{3, 0, 4, 1};
  // Success returns the argument's own address, as the vector is changed in place: (3, 0, 4) is
  // divided by its length 5, and w goes from 1 to 0.
  EXPECT_EQ(NormalizePoint3D(p), &p);
  ExpectPoint(p, 0.6f, 0, 0.8f, 0);
  EXPECT_FLOAT_EQ(Point3DLength({3, 0, 4, 7}), 5);  // w is not a component
}

TEST(ATypes, SameFloatIsRelative) {
  struct Case {
    float a, b;
    bool same;
  };
  // The tolerance scales with the values: 1000 and 1000.05 match, while 1e-10 and 2e-10 do not,
  // being a factor of two apart. Values as small as 1e-17 match even with opposite signs.
  for (const Case c : {Case{0, 1e-17f, true}, Case{1e-17f, -1e-17f, true}, Case{1, 1.00005f, true},
                       Case{1, 1.0003f, false}, Case{-1, 1, false}, Case{1e-10f, 2e-10f, false},
                       Case{1000, 1000.05f, true}})
    EXPECT_EQ(SameFloat(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(ATypes, SameVectorAsDirectionsAndAsValues) {
  struct Case {
    TAPoint4 a, b;
    bool asDirection, same;
  };
  // As directions only the heading counts, so lengths 2 and 4 match; as values they differ. The
  // fifth case has unequal w and still matches, so w plays no part.
  for (const Case& c : {
           Case{{1, 0, 0, 0}, {-1, 0, 0, 0}, true, false},  // opposite directions
           Case{{2, 0, 0, 0}, {4, 0, 0, 0}, true, true},
           Case{{2, 0, 0, 0}, {4, 0, 0, 0}, false, false},
           Case{{0, 0, 0, 0}, {0, 0, 0, 0}, false, false},  // the tolerance of nothing is 0
           Case{{0.5f, 0.5f, 0.5f, 1}, {0.50002f, 0.5f, 0.5f, 0}, false, true},
           Case{{0.5f, 0.5f, 0.5f, 1}, {0.5002f, 0.5f, 0.5f, 1}, false, false},
       })
    EXPECT_EQ(SameVector(c.a, c.b, c.asDirection), c.same)
        << c.a.x << "," << c.a.y << "," << c.a.z << " / " << c.b.x << "," << c.b.y << "," << c.b.z;
}

TEST(ATypes, TriangleAxisNamesTheNormalsAxis) {
  const TAPoint4 o{0, 0, 0, 1}, x{1, 0, 0, 1}, y{0, 1, 0, 1}, z{0, 0, 1, 1};
  struct Case {
    TAPoint4 p1, p2, p3;
    // 1, 2 or 3 for x, y or z, negative when the normal points down the axis, 0 when it lies along
    // none.
    int axis;
  };
  // The normal is (p2 - p1) x (p3 - p1), so swapping two corners flips the sign: x cross y is +z,
  // y cross x is -z.
  for (const Case& c : {
           Case{o, x, y, 3},                                   // counter-clockwise seen from +z
           Case{o, y, x, -3},                                  // clockwise
           Case{o, y, z, 1},                                   // the plane x = 0, normal +x
           Case{o, z, y, -1},                                  //
           Case{o, z, x, 2},                                   // the plane y = 0, normal +y
           Case{o, x, z, -2},                                  //
           Case{o, {-0.8f, 0.6f, 0, 1}, z, 0},                 // normal (0.6, 0.8, 0)
           Case{o, {0.00001f, 1, 0, 1}, z, 1},                 // within 1e-4 of +x
           Case{{0, 0, 5, 1}, {2, 0, 5, 1}, {0, 3, 5, 1}, 3},  // any size, any plane z = const
       })
    EXPECT_EQ(TriangleAxis(c.p1, c.p2, c.p3, o), c.axis)
        << c.p2.x << "," << c.p2.y << "," << c.p2.z;
}

TEST(ATypes, VectorRoutines) {
  const TAPoint4 a{1, 2, 3, 1}, b{4, 5, 6, 1};
  // 4 + 10 + 18; counting the two w of 1 would give 33.
  EXPECT_FLOAT_EQ(VectorDot(a, b), 32);
  ExpectPoint(VectorCross(a, b), -3, 6, -3, 0);
  ExpectPoint(SubPoint3D(a, b), -3, -3, -3, 0);
  TAPoint4 p;
  SetPoint3D(p, 1, 2, 3, 4);
  ExpectPoint(p, 1, 2, 3, 4);
  AssignPoint3D(p, MakePoint3D(5, 6, 7, 8));
  ExpectPoint(p, 5, 6, 7, 8);
  const TPoint3D q = Point3D(1, 2, 3);
  EXPECT_EQ(q.x + q.y + q.z, 6);
}

TEST(ATypes, ColoursToGL) {
  ExpectPoint(ColorToGLColor(0x0000FF, 1), 1, 0, 0, 1);  // red in the low byte
  // The third byte is blue. Alpha comes from the second argument, not from the packed value.
  ExpectPoint(ColorToGLColor(0x800000, 0.5f), 0, 0, 128 / 255.0f, 0.5f);
  ExpectPoint(ColorToGLColor(0xC0C0C0, 1), 192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1);
  ExpectPoint(RGBToGLColor({0, 255, 51}, 0.25f), 0, 1, 0.2f, 0.25f);
  // A desktop element: the window text (8) and the button face (15) of the palette.
  const QPalette pal = QGuiApplication::palette();
  const QColor text = pal.color(QPalette::Active, QPalette::Text);
  // The flag marks the low bits as an element index, not as a colour; without the lookup, 8 would
  // come out as a very dark red.
  ExpectPoint(ColorToGLColor(kSystemColor | 8, 1), float(text.red() / 255.0),
              float(text.green() / 255.0), float(text.blue() / 255.0), 1);
  const QColor face = pal.color(QPalette::Active, QPalette::Button);
  EXPECT_EQ(ColorToRGB(kSystemColor | 15),
            TColor(face.red()) | TColor(face.green()) << 8 | TColor(face.blue()) << 16);
}

}  // namespace
}  // namespace scene
