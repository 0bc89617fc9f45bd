#pragma once
// Binds every built-in element type and own file format to its id. The table
// (builtin_type_table.h) is data here; the classes live in the libraries above,
// which hand their allocators over with BindBuiltinTypes before start-up calls
// RegisterBuiltinTypes. An id whose class no library handed over is registered
// all the same, with an allocator that answers null, so the loader drops such
// elements with its not-converted warning.
#include <cstdint>

#include "scene/builtin_type_table.h"

namespace vorlan {

struct BuiltinBinding {
  int32_t kind;
  int32_t id;
  void* pointer;  // the allocator, or the FileTypeHook record of a hook
};

// Allocators take zeroed memory with the table's tag and run the constructors.
template <class Base, class Element, int32_t Kind, int32_t Id>
Base* AllocateBuiltin() {
  return new (BuiltinMemoryTag<Kind, Id>()) Element();
}

template <class Base, class Element, int32_t Kind, int32_t Id>
BuiltinBinding BindingOf() {
  return {Kind, Id, reinterpret_cast<void*>(&AllocateBuiltin<Base, Element, Kind, Id>)};
}

// Hands allocators or hook records to the table. A type registered already (a
// later binding, or a second start in one process) takes its new pointer at once.
// 1, or 0 for a binding of a type that is not in the table.
int32_t BindBuiltinTypes(const BuiltinBinding* bindings, int32_t count);

// Binds and registers only these types, for code that does not run the whole
// table (tests, tools). 1, or 0 when an id is held by another kind.
int32_t RegisterBoundTypes(const BuiltinBinding* bindings, int32_t count);

using StartupRegistrar = int32_t (*)();
// The script API's installer, run first; the foreign formats' registrar, run
// after hook 1015.
void BindScriptApiInstaller(StartupRegistrar installer);
void BindSceneFormatRegistrar(StartupRegistrar registrar);

// The installer, the hooks, the scene formats, then the element types in table
// order. 1, or 0 at the first refused step; what was registered stays. Running it
// again finds its entries and only takes over newer bindings.
int32_t RegisterBuiltinTypes();

}  // namespace vorlan
