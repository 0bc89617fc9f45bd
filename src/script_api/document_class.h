#pragma once
// The script class Document: objects, materials, time, render settings, undo,
// events and saving of one open document, with the UNDO_, OBJECT_, FO_, COPY_
// and event constants its methods take.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

int32_t RegisterDocumentClass(ScriptEngine* engine);

}  // namespace vorlan
