#pragma once
// Script instances of scene elements: an instance of the element type's class
// whose member 0 names the element. The scene keeps the element; finalizing
// the instance leaves it alone. Each answers the new instance (keep it in a
// reachable cell before the next allocation), or null for a null element or
// when no instance can be made.
#include <cstdint>

namespace vorlan {

class Document;
class Key;
class Material;
class SceneObject;
class ScriptEngine;
class Sequence;
class Tag;
class Track;
struct ScriptObjectBlock;

ScriptObjectBlock* MakeScriptMaterial(ScriptEngine* engine, Material* material);
ScriptObjectBlock* MakeScriptDocument(ScriptEngine* engine, Document* document);
ScriptObjectBlock* MakeScriptTrack(ScriptEngine* engine, Track* track);
ScriptObjectBlock* MakeScriptSequence(ScriptEngine* engine, Sequence* sequence);
ScriptObjectBlock* MakeScriptKey(ScriptEngine* engine, Key* key);
ScriptObjectBlock* MakeScriptObject(ScriptEngine* engine, SceneObject* object);
ScriptObjectBlock* MakeScriptTag(ScriptEngine* engine, Tag* tag);

// The class of an element type: the type's own when the engine has it, else
// its family's base class (null for a family without one).
const char* ScriptKeyClassName(ScriptEngine* engine, int32_t type);
const char* ScriptObjectClassName(ScriptEngine* engine, int32_t type);
const char* ScriptTagClassName(ScriptEngine* engine, int32_t type);


}  // namespace vorlan
