#pragma once
// The Light property sheet lives with the managers above this library; they
// install it here at start-up.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class LightData;

// Modal sheet on its own copy of name (32 bytes) and record, both written back on
// OK only; 1 for OK.
using LightSheetHook = int32_t (*)(Document* document, DialogWindow* parent, char* name, LightData* data);

// Answers the hook installed before.
LightSheetHook SetLightSheetHook(LightSheetHook hook);
// 1 at once while the option dialogs are off; else the sheet's answer. Without an
// installed sheet nothing can be asked, and the values stand as they are (1).
int32_t RunLightSheet(Document* document, DialogWindow* parent, char* name, LightData* data);

}  // namespace vorlan
