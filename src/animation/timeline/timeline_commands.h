#pragma once
// What the Time Line's commands share with their tests and with the managers:
// the command ids, the key time dialog the managers install, the selection
// requirements and making a plug-in track. Their edits of the document are in
// timeline_edits.h.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class Document;
class Key;
class ScriptTrackHook;
class Sequence;
class Time;
class Track;


// The New Track items' track type; 0 for another id.
int32_t NewTrackTypeOf(int32_t command);

// The last factor of the Scaling dialog; it lasts for the program run.
extern float TimeLineScaleFactor;

// The Key dialog (template 232): a time within lower..upper, both included;
// 1 on OK with the time changed. The managers install it at start-up, since
// they sit above the animation; without it nothing is asked and 0 answered.
using KeyTimeDialog = int32_t (*)(Document* document, DialogWindow* parent, Time* time, const Time& lower,
                                  const Time& upper);
// Answers the one installed before.
KeyTimeDialog SetKeyTimeDialog(KeyTimeDialog dialog);
int32_t RunKeyTimeDialog(Document* document, DialogWindow* parent, Time* time, const Time& lower,
                         const Time& upper);

// The selected key or sequence; without one the message that asks for it.
Key* RequireSelectedKey(DialogWindow* window);
Sequence* RequireSelectedSequence(DialogWindow* window);

// A plug-in track bound to the registered track hook; the caller inserts it.
// Null when it cannot be made.
Track* CreatePluginTrack(ScriptTrackHook* hook, Document* document);

}  // namespace vorlan
