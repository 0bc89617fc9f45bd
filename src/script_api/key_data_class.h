#pragma once
// The script class KeyData, through which a plug-in's track functions read and
// write one plug-in key's values, and the constants MAX_A_PLUGDATA and
// MAX_S_PLUGDATA. A KeyData reaches its record only while the record is lent to
// a running call: an instance a script keeps afterwards finds nothing.
#include <cstdint>

namespace vorlan {

class ScriptEngine;
struct ScriptClass;
struct PluginKeyData;
struct ScriptObjectBlock;

// The constants and the class (registration step 19 with RegisterTrack).
int32_t RegisterKeyDataClass(ScriptEngine* engine);
// The value and text methods of KeyData, for a class whose instances hold a
// KeyData's record or a plug-in key (PluginKey): one set of index rules.
int32_t RegisterPluginDataMethods(ScriptEngine* engine, ScriptClass* cls);

// A new KeyData over the record, all other members nil; null when it cannot be
// made. Keep it in a reachable cell before the next allocation.
ScriptObjectBlock* NewKeyData(ScriptEngine* engine, PluginKeyData* data);

// Lends the record to the script for the scope; null lends nothing.
class LentKeyData {
 public:
  explicit LentKeyData(PluginKeyData* data);
  ~LentKeyData();
  LentKeyData(const LentKeyData&) = delete;
  LentKeyData& operator=(const LentKeyData&) = delete;

 private:
  PluginKeyData* data_;
};

}  // namespace vorlan
