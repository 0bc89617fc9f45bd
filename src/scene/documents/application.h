#pragma once
// The program-wide state that outlives documents: the preferences, the window
// layouts until each window applies its own, and the main window's batch paths.
// One instance is created at start; the preferences file reads into it.
#include <cstdint>

#include "platform/bitmaps/bitmap.h"
#include "platform/os/hook.h"
#include "platform/os/open_file_hook.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_result.h"
#include "scene/settings/preferences_record.h"
#include "scene/settings/window_layouts.h"

namespace vorlan {

class Clipboard;
class DialogWindow;
class Document;
class DocumentList;
class ScriptEngine;
class ScriptHookList;
class ScriptPluginList;

inline constexpr int32_t kBatchPathCount = 5;
// Window menu items of the open documents; hooks' items stop at 40 each.
inline constexpr int32_t kWindowMenuFirstId = 20000;
inline constexpr int32_t kWindowMenuPopup = 6;

// A window that places itself from the stored layouts and stores its placement
// back; windows implement it when they land, the others keep their records.
class RenderSettings;

class LayoutWindow {
 public:
  virtual ~LayoutWindow() = default;
  virtual void ApplyLayout() = 0;
  virtual void StoreLayout() = 0;
};

// The windows in the order they take their layouts.
enum : int32_t {
  LAYOUT_MAIN_WINDOW,
  LAYOUT_TIME_MANAGER,
  LAYOUT_COORDINATES_MANAGER,
  LAYOUT_STRUCTURE_MANAGER,
  LAYOUT_MATERIAL_MANAGER,
  LAYOUT_OBJECT_MANAGER,
  LAYOUT_TIME_LINE,
  LAYOUT_SPACE_CONTROL,
  LAYOUT_BROWSER,
  LAYOUT_TIME_CONTROL,
  LAYOUT_OUTPUT_WINDOW,
  LAYOUT_CONSOLE,
  kLayoutWindowCount
};

class Application {
 public:
  Application();
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  Document* GetFirstDocument() const;
  int32_t GetDocumentCount() const;
  // Counted from 0; null past the end.
  Document* GetDocument(int32_t n) const;
  // Opens any file by the kind its contents show; installed as the open-file
  // hook. Scripts run only when the user opened them; a path of 256 bytes or
  // more is refused with a message.
  static int32_t OpenFileByType(const char* path, int32_t origin);

  // 1 when built-in picture 238 loaded.
  int32_t LoadLogoPicture();

  Bitmap logo;
  // While 0, commands and key editors skip their option dialogs.
  int32_t optionDialogs = 1;
  // Loaded plug-ins (GetScriptPluginList makes it).
  ScriptPluginList* plugins = nullptr;
  // Hooks of every plug-in, newest first (GetScriptHookList makes it).
  ScriptHookList* hooks = nullptr;
  // The open documents; made with the application.
  DocumentList* documents = nullptr;
  // Takes the title and the Window menu; null until the main window opens.
  DialogWindow* mainWindow = nullptr;
  Clipboard* clipboard = nullptr;
  LayoutWindow* layoutWindows[kLayoutWindowCount] = {};
  // Stops the views' drawing thread; the editor window installs it.
  Hook<void (*)()> stopDrawing;
  // The main window's services that scripts reach, installed with stopDrawing
  // (GUI thread only). Redraws the active document's views.
  Hook<void (*)(int32_t background, int32_t b, int32_t c)> redrawViews;
  // Renders the active document with the settings into a new picture of the
  // Output window; without background it returns when the picture is done.
  // 1 when a render started.
  Hook<int32_t (*)(const RenderSettings* settings, int32_t background)> startRender;
  // Switches the views' OpenGL drawing (on < 0 only asks); 1 when they draw
  // through OpenGL afterwards.
  Hook<int32_t (*)(int32_t on, int32_t refresh)> openGLDrawing;

  PreferencesRecord preferences;
  WindowLayouts layouts;
  char batchPaths[kBatchPathCount][kMaxStoredString + 1] = {};
  // The main window's OpenGL drawing switch as last read; it takes it once it
  // draws through a drawing area.
  int32_t openGL = 0;
};

// A new application, made the current one, and its tablet switch installed; null
// without memory.
Application* CreateApplication();
// Frees the current application (if any) and clears the pointer.
void FreeApplication();
Application* GetApplication();
// 1 while commands run their option dialogs: the application's switch, or 1
// without an application.
int32_t OptionDialogsOn();

// Type icons are 23 x 23 cells of the application's icon sheet (its logo
// picture); copies the cell at (cellX, cellY) to (x, y) of the window. Nothing
// without an application or a loaded sheet.
inline constexpr int32_t kIconCellSize = 23;
void DrawIconCell(DialogWindow* window, int32_t x, int32_t y, int32_t cellX, int32_t cellY);

// The chunk of the preferences file: the record, the texture search paths, the
// layouts, the batch paths and the OpenGL switch. Nothing for a negative level.
// Start-up: the user's copy of the preferences file when there is one, else the
// one in the program folder. A missing or bad file keeps the defaults.
FileResult ReadStartupPreferences();
// Into the program folder; when that cannot be written, into the user's copy
// ($XDG_CONFIG_HOME/vorlan/, which start-up then reads first).
FileResult WritePreferences();
// Stores every window's layout and writes the user's own copy, which start-up
// reads first: what the user arranged comes back at the next start.
FileResult WriteUserPreferences();
// out holds kMaxPath bytes.
void UserPreferencesPath(char* out);

// The open documents. The active one carries NODE_ACTIVE_DOCUMENT.
Document* ActiveDocument();
// Names an unnamed document "Untitled N", appends and activates it. An active
// document left without objects, materials and changes gives way to it.
void AddDocument(Document* document);
// Null only clears the marks.
void ActivateDocument(Document* document);
// Destroys it; the last one is replaced by a new document. 0 when none could be made.
int32_t CloseDocument(Document* document);
// "New.vlx" of the program folder as "Untitled N", else an empty document with
// its default camera. 0 only when "New.vlx" opened without an active document.
int32_t CreateNewDocument();
void UpdateWindowTitle();
// out holds 256 bytes.
void BuildWindowTitle(char* out, Document* document);
void RebuildWindowMenu();
// Each window applies its stored layout / stores its placement, in layout order.
void DistributePreferences();
void StoreAllLayouts();
// 1 to go on (openUntitled set when the user chose a new name), 0 cancelled.
int32_t CheckDocumentAlreadyOpen(Document* document, DialogWindow* window, const char* path,
                                 int32_t* openUntitled);
// 1 when shown in the output window (titled with the path when given); 0
// without one.
int32_t ShowPictureInOutput(Bitmap* picture, const char* path);
// The output window lies above: the program installs how to reach it. Answers
// the hook installed before.
using ShowPictureHook = int32_t (*)(Bitmap* picture, const char* path);
ShowPictureHook SetShowPictureHook(ShowPictureHook hook);
// Opens a file only as a scene, through the scene-file hooks; anything else shows
// "Unknown file format!". 0 when nothing was opened.
int32_t OpenSceneFile(const char* path);
// Makes the document list (when missing) and installs OpenFileByType as the
// platform's open-file hook; answers the hook it replaced.
OpenFileHook InstallDocumentOperations();

int32_t ReadWindowLayouts(Application* application, DataStream* stream, int32_t level);
void WriteWindowLayouts(Application* application, DataStream* stream);

}  // namespace vorlan
