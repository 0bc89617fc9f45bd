#pragma once
// The triangulator's debug drawing goes to the pane the main window shows.
namespace vorlan {

class ViewDrawPane;

// Installs the triangulator's pane hook; it answers the shown pane, or null.
void InstallTriangulatorPane();
// The pane shown, or null; set by whoever binds panes to the main window.
void SetShownPane(ViewDrawPane* pane);
ViewDrawPane* GetShownPane();
// Clears the shown pane when it is this one (the pane goes away).
void ForgetShownPane(const ViewDrawPane* pane);

}  // namespace vorlan
