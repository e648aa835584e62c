// The grid kinds of the key TypeMesh of [Main], which the compiled case ([MAIN] TYPEMESH), the
// grid file and the results files carry as its integer. A value outside the four keeps its
// number and is none of them.
#pragma once

#include <cstdint>

namespace cf {

enum class MeshKind : std::int32_t {
  Cartesian = 1,      // structured, Cartesian
  Cylindrical = 2,    // structured, cylindrical (X the radius, Y the angle, Z the axis)
  UnCartesian = 3,    // unstructured, Cartesian
  UnCylindrical = 4,  // unstructured, cylindrical
};

// The kind of a TypeMesh value.
constexpr MeshKind meshKind(std::int32_t TypeMesh) {
  return static_cast<MeshKind>(TypeMesh);
}
// The value is one of the four kinds.
constexpr bool isMeshKind(std::int32_t TypeMesh) {
  return meshKind(TypeMesh) >= MeshKind::Cartesian && meshKind(TypeMesh) <= MeshKind::UnCylindrical;
}
constexpr bool isStructured(MeshKind k) {
  return k == MeshKind::Cartesian || k == MeshKind::Cylindrical;
}
constexpr bool isUnstructured(MeshKind k) {
  return k == MeshKind::UnCartesian || k == MeshKind::UnCylindrical;
}
constexpr bool isCylindrical(MeshKind k) {
  return k == MeshKind::Cylindrical || k == MeshKind::UnCylindrical;
}

}  // namespace cf
