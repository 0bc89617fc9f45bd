#pragma once
// Names the text writers (VRML 1 and 2, Wavefront, DirectX) can write: object
// and material names as identifiers, and material-table entries with names
// unique within their table.
#include <cstddef>
#include <cstdint>

namespace vorlan {

class GrowArray;
class Material;

inline constexpr int32_t kExportEntryNameBytes = 256;

// One entry of a writer's material table.
struct ExportMaterialEntry {
  int32_t written;  // 0 until the material's definition was written once
  char name[kExportEntryNameBytes];
  Material* material;
};
// MakeEntryNameUnique finds the name of any table's records at this offset.
inline constexpr int32_t kEntryNameOffset = 4;
static_assert(offsetof(ExportMaterialEntry, name) == kEntryNameOffset, "the name follows the written flag");

// In place, within a buffer of size bytes: a leading digit and every character
// but A-Z, a-z, 0-9 become '_' (umlauts and sharp s become plain letters). An
// empty text becomes "_", and a keyword of the formats gets a '_' behind it.
void MakeIdentifier(char* text, int32_t size);

// Changes the record's name (kEntryNameOffset bytes into it) until no other
// record of the table has it: a plain name gains "_1", a name ending in '_'
// gains "0", and a number behind a '_' counts up. A name at the end of its
// buffer has its last characters overwritten.
void MakeEntryNameUnique(const GrowArray* table, void* record);
// The next name of that series ("A" -> "A_1", "A_" -> "A_0", "A_9" -> "A_10")
// within capacity bytes.
void NextEntryName(char* name, int32_t capacity);

}  // namespace vorlan
