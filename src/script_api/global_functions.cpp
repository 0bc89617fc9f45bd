/*
 * Fills the script engine's global scope with constants, angle and vector helpers, and calls that
 * reach the documents, dialogs, status line and console of the running program. A typical handler
 * wraps the stack in an ApiCall, checks and reads its arguments, tests for the GUI thread or the
 * window it needs, and answers 0 or nil when that is not there. The handlers are grouped in tables
 * near the end, which RegisterGlobalFunctions registers in a fixed order, interleaved with the
 * groups of other modules.
 */
#include "script_api/global_functions.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "materials/material_preview.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/message_box.h"
#include "platform/math/rotation.h"
#include "platform/os/event_list.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/file_system.h"
#include "platform/os/open_file_hook.h"
#include "platform/os/path.h"
#include "platform/os/startup.h"
#include "platform/os/thread.h"
#include "scene/debug_flags.h"
#include "scene/documents/application.h"
#include "scene/documents/document.h"
#include "scene/documents/document_list.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_type.h"
#include "script_api/api_call.h"
#include "script_api/colour_functions.h"
#include "script_api/instance_wrappers.h"
#include "script_api/preference_functions.h"
#include "script_api/random_class.h"

namespace vorlan {

namespace {

// A dialog style is one button set plus one icon, so DLG_YESNO with DLG_ICONQUESTION is 4 + 32 =
// 36. No DLG_R_ answer is 0, which leaves 0 free for TextDialog to say that no box was shown.
constexpr ScriptConstantRow kLongConstants[] = {
    {"MOUSE_HIDE", 0},          {"MOUSE_SHOW", 1},         {"MOUSE_NORMAL", 2},
    {"MOUSE_BUSY", 3},          {"MOUSE_CROSS", 4},        {"MOUSE_ZOOM_IN", 5},
    {"MOUSE_ZOOM_OUT", 6},      {"MOUSE_QUESTION", 7},     {"DLG_OK", 0},
    {"DLG_OKCANCEL", 1},        {"DLG_ABORTRETRYIGNORE", 2}, {"DLG_YESNOCANCEL", 3},
    {"DLG_YESNO", 4},           {"DLG_RETRYCANCEL", 5},    {"DLG_ICONSTOP", 16},
    {"DLG_ICONQUESTION", 32},   {"DLG_ICONEXCLAMATION", 48}, {"DLG_ICONASTERISK", 64},
    {"DLG_R_OK", 1},            {"DLG_R_CANCEL", 2},       {"DLG_R_ABORT", 3},
    {"DLG_R_RETRY", 4},         {"DLG_R_IGNORE", 5},       {"DLG_R_YES", 6},
    {"DLG_R_NO", 7},
};

// The numbers of the editor switches that the library's vorlan-info call takes.
constexpr ScriptConstantRow kSwitchConstants[] = {
    {"CI_VERSION", 1}, {"CI_DUALPLANES", 2}, {"CI_TEXMAPPING", 3}, {"CI_ACCELERATOR", 5},
};

// PI05 is one unit of the last place below the float nearest to pi/2, as
// scripts have always seen it.
constexpr float kPi = std::bit_cast<float>(0x40490FDBu);
// The same mantissa as kPi with the exponent one higher, so this is exactly twice kPi.
constexpr float kTwoPi = std::bit_cast<float>(0x40C90FDBu);
// Half of kPi would end in DB. PI05 * 2 therefore does not equal PI, and deriving this value from
// kPi would change the number scripts get.
constexpr float kHalfPiBelow = std::bit_cast<float>(0x3FC90FDAu);

// Sizes in bytes of the handlers' stack buffers; longer script text is cut to fit.
constexpr int32_t kTextDialogLength = 4096;
constexpr int32_t kStatusTextLength = 256;
// The exclamation icon with the plain OK button set (48 + 0), used when TextDialog gets no flags.
constexpr int32_t kExclamationOk = 48;

int32_t RegisterRealConstant(ScriptEngine* engine, const char* name, float v) {
  ScriptValue value{};
  value.SetFloat(v);
  return RegisterScriptGlobal(engine, name, &value, SE_CONSTANT);
}

int32_t RegisterConstants(ScriptEngine* engine) {
  ScriptValue value{};
  value.SetLong(1);
  if (!RegisterScriptGlobal(engine, "TRUE", &value, SE_CONSTANT)) return 0;
  value.SetLong(0);
  if (!RegisterScriptGlobal(engine, "FALSE", &value, SE_CONSTANT)) return 0;
  // Rounded to float here, and ONESQRT2 is then computed from the rounded value rather than from
  // the double.
  const float sqrt2 = static_cast<float>(std::sqrt(2.0));
  return RegisterRealConstant(engine, "PI", kPi) && RegisterRealConstant(engine, "PI2", kTwoPi) &&
         RegisterRealConstant(engine, "PI05", kHalfPiBelow) && RegisterRealConstant(engine, "SQRT2", sqrt2) &&
         RegisterRealConstant(engine, "ONESQRT2", 1.0f / sqrt2) && RegisterScriptConstants(engine, kLongConstants);
}

// Null without an application or a main window. TextDialog passes that on as the box's owner,
// while the other callers test it.
DialogWindow* MainWindow() {
  Application* application = GetApplication();
  return application ? application->mainWindow : nullptr;
}

// Argument 0 as a number, in double.
double NumberArg(const ApiCall& c) {
  c.Count(1);
  c.Type(0, SV_NUMBER);
  return c.Arg(0).GetFloat();
}

// The product is formed in double and rounded to float once. Degree(PI) gives about 180.000005,
// which rounds to exactly 180.
void Degree(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.ReturnFloat(static_cast<float>(NumberArg(c) * 57.29577951308232));
}

// Radians(180) rounds to the same float as the constant PI.
void Radians(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.ReturnFloat(static_cast<float>(NumberArg(c) * 0.017453292519943295));
}

bool IsOpenDocument(const Document* document) {
  Application* application = GetApplication();
  // Without an application or a document list the walk starts at null and the answer is false.
  for (Document* d = application && application->documents ? application->documents->GetFirst() : nullptr; d;
       d = d->GetNext())
    if (d == document) return true;
  return false;
}

// Documents, windows and prompts belong to the GUI thread; from a worker
// (a track, a shader, a filter on the Browser's thread) these calls answer
// their failure result and show nothing.
void ReturnActiveDocument(const ApiCall& c) {
  c.ReturnInstance(MakeScriptDocument(c.engine, ActiveDocument()));
}

// The count is checked before the thread, so a call with stray arguments is reported on a worker
// thread too.
void GetActiveDocument(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(0);
  if (!IsGuiThread()) return c.ReturnNil();
  ReturnActiveDocument(c);
}

void NewDocument(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(0);
  if (!IsGuiThread()) return c.ReturnNil();
  const Document* before = ActiveDocument();
  // An empty active document gives way to the new one, which may take its address.
  const uint32_t stampBefore = before ? before->GetStamp().low : 0;
  // The former document may be gone after this call. That is why its stamp was read beforehand and
  // only its address is compared afterwards.
  CreateNewDocument();
  Document* now = ActiveDocument();
  // The same address counts as a new document if the stamp differs: stamp 7 before and 8 after is
  // a success, 7 both times means nothing was created.
  if (now == nullptr || (now == before && now->GetStamp().low == stampBefore)) return c.ReturnNil();
  ReturnActiveDocument(c);
}

void LoadDocument(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  char path[kScriptPathLength];
  if (!c.FilePath(0, path) || !IsGuiThread()) return c.ReturnLong(0);
  // Answers 1 or 0 and not the document; a script fetches that with GetActiveDocument.
  c.ReturnLong(Application::OpenFileByType(path, OPEN_BY_USER) ? 1 : 0);
}

// A name cut to fit would name another file: a path that does not fit whole
// answers nil.
void LoadBenchDocument(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  c.Type(0, SV_STRING);
  // The test is >= because the terminating zero needs a place too: the longest name accepted has
  // kDocumentPathLength - 1 characters.
  if (!IsGuiThread() || c.Arg(0).GetLength() >= kDocumentPathLength) return c.ReturnNil();
  char name[kDocumentPathLength];
  CopyScriptText(name, sizeof name, c.Arg(0));
  char path[kMaxPath];
  JoinPath(path, GetProgramDir(), "Bench");
  JoinPath(path, path, name);
  // The length is measured again because the program folder and Bench now stand in front of the
  // name. The file must also exist and be of a scene type before anything is opened.
  if (name[0] == 0 || std::strlen(path) >= size_t(kDocumentPathLength) || !FileExists(path) ||
      !FindFileType(path, FILE_MASK_SCENE))
    return c.ReturnNil();
  // Shipped with the program: opened as data, never run as a script.
  if (!Application::OpenFileByType(path, OPEN_FROM_PROGRAM_FOLDER)) return c.ReturnNil();
  // Without a main window the event is left out and the document is still returned.
  if (DialogWindow* window = MainWindow()) window->EventHook(DOCUMENT_CHANGED, 0, 0);
  ReturnActiveDocument(c);
}

// Only open documents close; one a filter works on waits.
void KillDocument(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  c.Instance(0, "Document");
  auto* document = c.Element<Document>(0);
  if (!IsGuiThread() || document == nullptr || document->IsBusy() || !IsOpenDocument(document))
    return c.ReturnLong(0);
  const int32_t closed = CloseDocument(document);
  // The script goes on holding its Document instance, so the link to the native document is
  // cleared rather than left pointing at a closed one.
  ClearNativeMember(c.Arg(0));
  c.ReturnLong(closed);
}

// Win32 style bits: a button set 0-5 and one of four icons; others are dropped.
int32_t MessageStyle(int32_t flags) {
  // The low four bits are the button set, the next four the icon. 0x24 passes unchanged as set 4
  // with icon 0x20; in 0x57 both set 7 and icon 0x50 are out of range, so the result is 0.
  const int32_t buttons = flags & 0x0F;
  const int32_t icon = flags & 0xF0;
  return (buttons <= 5 ? buttons : 0) | (icon >= 0x10 && icon <= 0x40 ? icon : 0);
}

void TextDialog(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // Neither branch of this case opens a box: a call with four arguments passes the count check and
  // simply answers 1.
  if (argc != 1 && argc != 2) {
    c.Count(4);
    return c.ReturnLong(1);
  }
  c.Type(0, SV_STRING);
  const int32_t flags = argc == 2 ? c.Number(1) : kExclamationOk;
  if (!IsGuiThread()) return c.ReturnLong(0);
  char text[kTextDialogLength];
  CopyScriptText(text, sizeof text, c.Arg(0));
  const int32_t answer = MessageBoxText(text, MessageStyle(flags), MainWindow());
  // With one argument the answer is 1 whichever way the box was closed; with two it is the button,
  // as a DLG_R_ number.
  c.ReturnLong(argc == 2 ? answer : 1);
}

void GetVLXVersion(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(0);
  c.ReturnLong(ProgramVersion);
}

void SetZaruvo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  const int32_t flags = c.Number(0);
  // The flags are replaced as a whole, not merged, so a script has to pass each bit it wants to
  // keep. The same number also sets the material filter modes.
  DebugFlags = flags;
  SetMaterialFilterModes(flags);
  c.ReturnLong(1);
}

DialogWindow* ConsoleWindow() {
  Application* application = GetApplication();
  // The cast gives null for an empty slot as well as for a window of another type, so callers need
  // a single test.
  return application ? dynamic_cast<DialogWindow*>(application->layoutWindows[LAYOUT_CONSOLE]) : nullptr;
}

void OpenConsole(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(0);
  DialogWindow* console = ConsoleWindow();
  if (console == nullptr || !IsGuiThread()) return c.ReturnLong(0);
  // A console that is already open comes to the front instead of being opened again.
  if (console->IsOpen())
    console->ToFront();
  else
    console->Open();
  c.ReturnLong(1);
}

void CloseConsole(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(0);
  DialogWindow* console = ConsoleWindow();
  if (console == nullptr || !IsGuiThread()) return c.ReturnLong(0);
  // Closing a closed console is no failure: the answer is 1 as long as the window exists and the
  // call is on the GUI thread.
  if (console->IsOpen()) console->Close();
  c.ReturnLong(1);
}

void SetMousePointer(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  SetMouseCursor(c.Number(0));
  c.ReturnLong(1);
}

// The status functions check their values only when there is a main window;
// without one they answer 0.
template <int32_t Count, void (*Act)(const ApiCall&, DialogWindow*)>
void StatusCall(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  // Count and Act are template arguments, so each instantiation has the plain handler signature
  // the function table needs. Act reads its own arguments, and the script's answer is given here.
  ApiCall c(e, sp, argc);
  DialogWindow* window = MainWindow();
  if (window == nullptr) return c.ReturnLong(0);
  c.Count(Count);
  Act(c, window);
  c.ReturnLong(1);
}

void ClearStatus(const ApiCall&, DialogWindow* window) {
  window->ClearStatus();
}

void StepBusy(const ApiCall&, DialogWindow* window) {
  window->StepBusy();
}

void SetBar(const ApiCall& c, DialogWindow* window) {
  const int32_t percent = c.Number(0), repaint = c.Number(1);
  window->SetProgress(percent, repaint != 0);
}

void SetText(const ApiCall& c, DialogWindow* window) {
  c.Type(0, SV_STRING);
  const int32_t repaint = c.Number(1);
  char text[kStatusTextLength];
  CopyScriptText(text, sizeof text, c.Arg(0));
  window->SetStatusText(text, repaint != 0);
}

// Painting is the GUI thread's; another thread asks for a repaint instead.
void Paint(const ApiCall&, DialogWindow* window) {
  // The other branch sends the progress the bar already has, so its value stays put and the
  // repaint flag is what counts.
  if (IsGuiThread())
    window->DrawStatus(0);
  else
    window->SetProgress(window->GetProgress(), 1);
}

void MinimizeAngle(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(2);
  // The order matters: the reference comes first, then the angles to be brought near it.
  const Vector reference = c.Vec(0), angles = c.Vec(1);
  Vector out;
  c.ReturnVector(HpbNearest(out, reference, angles));
}

void DirToHPB(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  const Vector d = c.Vec(0);
  Vector out;
  c.ReturnVector(VectorToHpb(out, d.x, d.y, d.z));
}

void PointLineDist(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(3);
  const Vector a = c.Vec(0), d = c.Vec(1), p = c.Vec(2);
  Vector out;
  // The script gets a vector, not a number, despite the name.
  c.ReturnVector(LinePointOffset(out, a, d, p));
}

// Answers 0 without an application or when no drawing handler is set.
int32_t OpenGLDrawing(int32_t on, int32_t refresh) {
  Application* application = GetApplication();
  return application ? application->openGLDrawing.CallOr(0, on, refresh) : 0;
}

void GetAcceleratorStatus(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(0);
  // Passing -1 asks for the state without switching it.
  c.ReturnLong(IsGuiThread() ? OpenGLDrawing(-1, 0) : 0);
}

void SetAcceleratorStatus(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(2);
  const int32_t on = c.Number(0), refresh = c.Number(1);
  if (!IsGuiThread()) return c.ReturnLong(0);
  // Reducing the argument to 0 or 1 keeps a script's -1 from being taken for the query that
  // GetAcceleratorStatus makes. The answer below is 1 whatever this call returns.
  OpenGLDrawing(on != 0, refresh != 0);
  c.ReturnLong(1);
}

void GetCPUCount(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(0);
  c.ReturnLong(GetProcessorCount());
}

// The Random class, the preference records and the colour functions take
// their places between these groups.
constexpr ScriptFunctionRow kDocumentFunctions[] = {
    {"Degree", Degree},
    {"Radians", Radians},
    {"LoadBenchDocument", LoadBenchDocument},
    {"KillDocument", KillDocument},
    {"GetActiveDocument", GetActiveDocument},
    {"NewDocument", NewDocument},
    {"LoadDocument", LoadDocument},
    {"TextDialog", TextDialog},
};

// A table of its own because the Random class is registered just before it and the preference
// setters just after.
constexpr ScriptFunctionRow kVersionFunction[] = {
    {"GetVLXVersion", GetVLXVersion},
};

// The number in a StatusCall row is the argument count the script must pass, and it has to match
// what the Act function reads.
constexpr ScriptFunctionRow kProgramFunctions[] = {
    {"SetZaruvo", SetZaruvo},
    {"OpenConsole", OpenConsole},
    {"CloseConsole", CloseConsole},
    {"SetMousePointer", SetMousePointer},
    {"StatusClear", StatusCall<0, ClearStatus>},
    {"StatusSetSpin", StatusCall<0, StepBusy>},
    {"StatusSetBar", StatusCall<2, SetBar>},
    {"StatusSetText", StatusCall<2, SetText>},
    {"StatusPaint", StatusCall<0, Paint>},
    {"MinimizeAngle", MinimizeAngle},
    {"DirToHPB", DirToHPB},
};

constexpr ScriptFunctionRow kDisplayFunctions[] = {
    {"GetAcceleratorStatus", GetAcceleratorStatus},
    {"SetAcceleratorStatus", SetAcceleratorStatus},
    {"GetCPUCount", GetCPUCount},
};

// Kept apart from the display functions because the colour conversions are registered between the
// two.
constexpr ScriptFunctionRow kVectorFunctions[] = {
    {"PointLineDist", PointLineDist},
};

}  // namespace

int32_t RegisterGlobalFunctions(ScriptEngine* engine) {
  // The && chain fixes the order: operands run left to right, and the first failure skips the
  // rest. What was registered before it is not taken back here, so a 0 can leave part of the
  // functions in the engine.
  return RegisterConstants(engine) && RegisterScriptFunctions(engine, kDocumentFunctions) &&
                 RegisterRandomClass(engine) && RegisterScriptFunctions(engine, kVersionFunction) &&
                 RegisterPreferenceSetters(engine) && RegisterScriptFunctions(engine, kProgramFunctions) &&
                 RegisterPreferenceRecords(engine) && RegisterScriptConstants(engine, kSwitchConstants) &&
                 RegisterScriptFunctions(engine, kDisplayFunctions) && RegisterColourConversions(engine) &&
                 RegisterScriptFunctions(engine, kVectorFunctions) && RegisterShadingFunctions(engine)
             ? 1
             : 0;
}

}  // namespace vorlan
