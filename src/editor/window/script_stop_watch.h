#pragma once
// A script that runs on the interface thread (a plug-in's command, filter or
// track, a script shader) holds the program until it returns. While one runs,
// the program looks at its events a few times a second: Escape (pressed or
// held) stops it, and so does a quit (the session's end, the main window
// closed), which then goes on as usual once the script has stopped. Keys
// typed meanwhile reach their windows after the script, in the order typed,
// as after other long work (the Escape that stopped it stays with it); clicks
// are dropped; windows keep painting.

namespace vorlan {

// On the GUI thread, with the application object: the script engine's stop
// poll of this thread. Remove puts back what was there before.
void InstallScriptStopWatch();
void RemoveScriptStopWatch();

}  // namespace vorlan
