#pragma once
// The preferences as scripts see them: the record classes BrowserPrefInfo,
// RasterPrefInfo and BasicPrefInfo with GetPrefInfo and SetPrefInfo, and the
// four setters that change a group of the live preferences and let every
// window refresh.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// SetBasicPrefs, SetDrawPrefs, SetBrowserPrefs, SetRasterPrefs.
int32_t RegisterPreferenceSetters(ScriptEngine* engine);
// The three record classes, then GetPrefInfo and SetPrefInfo.
int32_t RegisterPreferenceRecords(ScriptEngine* engine);

}  // namespace vorlan
