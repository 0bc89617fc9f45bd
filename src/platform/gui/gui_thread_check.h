#pragma once
// Widgets belong to the GUI thread. In builds with VORLAN_GUI_THREAD_CHECK (the
// default, and so the test build) the window layer's widget entry points check that they run there and report the one that did not, so
// that a worker reaching a window is found at once, not by a rare crash.
namespace vorlan {

// Called with the entry point's name when it runs off the GUI thread. The
// default prints the name and aborts; tests may install one that records.
using OffGuiThreadHandler = void (*)(const char* function);
// Installs handler (null: the default); answers the one before.
OffGuiThreadHandler SetOffGuiThreadHandler(OffGuiThreadHandler handler);

// Reports function when called on a thread other than the application's (and
// nothing while no application exists).
void CheckGuiThread(const char* function);

}  // namespace vorlan

#ifdef VORLAN_GUI_THREAD_CHECK
#define VORLAN_GUI_THREAD_ONLY() ::vorlan::CheckGuiThread(__PRETTY_FUNCTION__)
#else
#define VORLAN_GUI_THREAD_ONLY() ((void)0)
#endif
