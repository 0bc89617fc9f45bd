/*
 * Keeps one pointer slot per row of the built-in table and turns the rows into registry entries.
 * Binding fills a slot and also updates the entry if the type is already registered, so binding
 * works before or after start-up. Registration walks the rows and takes the slot's pointer, or a
 * fallback of the row's kind when the slot is null. The slots and the two start-up hooks are
 * shared by the whole process.
 */
#include "scene/builtin_types.h"

#include <array>
#include <utility>

#include "platform/os/debug_trace.h"
#include "platform/os/hook.h"
#include "scene/files/file_type_hook.h"

namespace vorlan {

class Key;
class Material;
class SceneObject;
class Sequence;
class Tag;
class Track;

namespace {

void* boundPointers[kBuiltinTypeCount] = {};
Hook<StartupRegistrar> scriptApiInstaller;
Hook<StartupRegistrar> sceneFormatRegistrar;

// Stands in for a class not built yet: answers null, with the return type the
// registry's users call it with (a call through another function type would
// be undefined).
template <int32_t Row, class Element>
Element* NullAllocator() {
  DebugTrace("type %d not built", kBuiltinTypes[Row].id);
  return nullptr;
}

// Picks the element class at compile time from the row's kind. A hook row gets null here because
// PointerOf answers it with a record instead of a function.
template <int32_t Row>
void* NullAllocatorOf() {
  constexpr int32_t kind = kBuiltinTypes[Row].kind;
  if constexpr (kind == TYPE_OBJECT) return reinterpret_cast<void*>(&NullAllocator<Row, SceneObject>);
  else if constexpr (kind == TYPE_TAG) return reinterpret_cast<void*>(&NullAllocator<Row, Tag>);
  else if constexpr (kind == TYPE_TRACK) return reinterpret_cast<void*>(&NullAllocator<Row, Track>);
  else if constexpr (kind == TYPE_SEQUENCE) return reinterpret_cast<void*>(&NullAllocator<Row, Sequence>);
  else if constexpr (kind == TYPE_KEY) return reinterpret_cast<void*>(&NullAllocator<Row, Key>);
  else if constexpr (kind == TYPE_MATERIAL) return reinterpret_cast<void*>(&NullAllocator<Row, Material>);
  else return nullptr;
}

template <int32_t... Rows>
std::array<void*, sizeof...(Rows)> MakeNullAllocators(std::integer_sequence<int32_t, Rows...>) {
  return {NullAllocatorOf<Rows>()...};
}

// Indexed by table row, like boundPointers and emptyHooks, so one row number serves all three.
const auto kNullAllocators = MakeNullAllocators(std::make_integer_sequence<int32_t, kBuiltinTypeCount>());

// A foreign format whose filter did not hand over its record recognises nothing.
FileTypeHook emptyHooks[kBuiltinTypeCount];

void* PointerOf(int32_t row) {
  if (boundPointers[row]) return boundPointers[row];
  if (kBuiltinTypes[row].kind != TYPE_FILEHOOK)
    return kNullAllocators[row];
  emptyHooks[row].kind = FILE_KIND_SCENE;
  return &emptyHooks[row];
}

// Registers the row, or updates its entry when a run before registered it.
int32_t RegisterRow(int32_t row) {
  const BuiltinType& type = kBuiltinTypes[row];
  TypeEntry* entry = nullptr;
  // The lookup includes the kind, so an entry of another kind under the same id is not taken over.
  // An unbound row leaves an existing pointer alone instead of replacing it with the null
  // allocator.
  if (TypeRegistry::Find(type.id, &entry, type.kind) && entry) {
    if (boundPointers[row]) entry->pointer = boundPointers[row];
    return 1;
  }
  return TypeRegistry::Register(type.id, type.kind, 0, PointerOf(row));
}

}  // namespace

int32_t BindBuiltinTypes(const BuiltinBinding* bindings, int32_t count) {
  int32_t ok = 1;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t row = FindBuiltinType(bindings[i].kind, bindings[i].id);
    if (row < 0) {
      // One unknown type makes the result 0, yet the remaining bindings are still stored.
      ok = 0;
      continue;
    }
    boundPointers[row] = bindings[i].pointer;
    TypeEntry* entry = nullptr;
    if (TypeRegistry::Find(bindings[i].id, &entry, bindings[i].kind) && entry)
      entry->pointer = bindings[i].pointer;
  }
  return ok;
}

int32_t RegisterBoundTypes(const BuiltinBinding* bindings, int32_t count) {
  // Stops before registering when a type is not in the table, so the row lookups below cannot give
  // -1.
  if (!BindBuiltinTypes(bindings, count)) return 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!RegisterRow(FindBuiltinType(bindings[i].kind, bindings[i].id))) return 0;
  }
  return 1;
}

void BindScriptApiInstaller(StartupRegistrar installer) { scriptApiInstaller.Set(installer); }

void BindSceneFormatRegistrar(StartupRegistrar registrar) { sceneFormatRegistrar.Set(registrar); }

int32_t RegisterBuiltinTypes() {
  if (!scriptApiInstaller.CallOr(1)) return 0;
  // Two passes over the table let the scene format registrar run between the hook rows and the
  // element rows.
  for (int32_t row = 0; row < kBuiltinTypeCount; ++row) {
    if (kBuiltinTypes[row].kind == TYPE_FILEHOOK && !RegisterRow(row)) return 0;
  }
  if (!sceneFormatRegistrar.CallOr(1)) return 0;
  for (int32_t row = 0; row < kBuiltinTypeCount; ++row) {
    if (kBuiltinTypes[row].kind != TYPE_FILEHOOK && !RegisterRow(row)) return 0;
  }
  return 1;
}

}  // namespace vorlan
