#pragma once
// The script class Bitmap: a picture the instance owns (member map) and a pen
// colour (member pen, components 0..255.99), with drawing, loading, saving
// through the picture formats, the FORMAT_ constants and ShowBitmap, which
// shows a picture in the Output window.
#include <cstdint>

namespace vorlan {

class Bitmap;
class ScriptEngine;
struct ScriptValue;

// Memory tag of the instances' Bitmap records (their pixels carry the picture tag).
inline constexpr int32_t kBitmapMemoryTag = 1104;

int32_t RegisterBitmapClass(ScriptEngine* engine);

// The picture of a Bitmap instance, or null when it has none.
Bitmap* GetScriptBitmap(const ScriptValue& instance);

}  // namespace vorlan
