#pragma once
// The script classes of the key types, each reading and writing its key's
// record in place (so the animation sees a change at once), and the Info
// classes that carry a record's fields as plain members.
#include <cstdint>

namespace vorlan {

class Document;
class ScriptEngine;
class TextureTagData;
struct ScriptValue;

// Registration step 16: the key classes, then the Info classes; 1, or 0 at
// the first failure.
int32_t RegisterKeyClasses(ScriptEngine* engine);

// A TextureInfo instance := the texture record (the material by name); 1, or
// 0 when a member is missing or a string cannot be made.
int32_t FillTextureInfo(ScriptEngine* engine, const TextureTagData& data, const ScriptValue& info);
// The record := the instance, its material looked up by name in the document;
// 0 and nothing stored without a document or when a member is out of range.
int32_t StoreTextureInfo(Document* document, const ScriptValue& info, TextureTagData* data);

}  // namespace vorlan
