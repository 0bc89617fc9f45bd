/*
 * Holds one record of name and edge length per regular solid and fills it from the solid's shape
 * and the resource strings. Dialogs and commands reach the records through GetSolidDefaults and
 * change them in place, so a confirmed entry becomes the next default.
 */
#include "geometry/primitives/solid_defaults.h"

#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {

SolidDefaults tetrahedronDefaults;
SolidDefaults hexahedronDefaults;
SolidDefaults octahedronDefaults;
SolidDefaults dodecahedronDefaults;
SolidDefaults icosahedronDefaults;

namespace {

void FillSolid(SolidDefaults* record, SolidKind kind) {
  const SolidShape& shape = GetSolidShape(kind);
  // Copies the resource text, cut to the record's name length.
  StrCopyBounded(record->name, GetResString(shape.nameString), kCommandNameLength);
  record->edgeLength = shape.defaultEdge;
}

}  // namespace

SolidDefaults* GetSolidDefaults(SolidKind kind) {
  // Listed in the order of SolidKind, because kind is the index. It is not range-checked, so
  // SOLID_KIND_COUNT itself must not be passed.
  SolidDefaults* records[SOLID_KIND_COUNT] = {&tetrahedronDefaults, &hexahedronDefaults, &octahedronDefaults,
                                              &dodecahedronDefaults, &icosahedronDefaults};
  return records[kind];
}

void FillTetrahedronDefaults(SolidDefaults* record) {
  FillSolid(record, SOLID_TETRAHEDRON);
}

void FillHexahedronDefaults(SolidDefaults* record) {
  FillSolid(record, SOLID_HEXAHEDRON);
}

void FillOctahedronDefaults(SolidDefaults* record) {
  FillSolid(record, SOLID_OCTAHEDRON);
}

void FillDodecahedronDefaults(SolidDefaults* record) {
  FillSolid(record, SOLID_DODECAHEDRON);
}

void FillIcosahedronDefaults(SolidDefaults* record) {
  FillSolid(record, SOLID_ICOSAHEDRON);
}

// Overwrites all five records, including values a dialog has stored.
void FillSolidDefaults() {
  FillTetrahedronDefaults(&tetrahedronDefaults);
  FillHexahedronDefaults(&hexahedronDefaults);
  FillOctahedronDefaults(&octahedronDefaults);
  FillDodecahedronDefaults(&dodecahedronDefaults);
  FillIcosahedronDefaults(&icosahedronDefaults);
}

}  // namespace vorlan
