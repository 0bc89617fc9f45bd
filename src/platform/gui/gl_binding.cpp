/*
 * Finds out whether the OpenGL functions in the table can be used, by making a throwaway context
 * on an offscreen surface. LoadOpenGL runs this probe once and stores the result for
 * IsOpenGLAvailable, which answers 0 until then. FreeOpenGL clears both flags, so that the next
 * load probes again.
 */
#include "platform/gui/gl_binding.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <atomic>

#include "platform/os/debug_trace.h"
#include "platform/os/display.h"

namespace vorlan {

const char* const kGlEntryPoints[kGlEntryPointCount] = {
    "glEnable",     "glDisable", "glShadeModel", "glMatrixMode", "glLoadIdentity",
    "glOrtho",      "glClearColor", "glClearDepth", "glClear",   "glFinish",
    "glColor3f",    "glVertex3f",   "glVertex3i",   "glBegin",   "glEnd"};

namespace {

// Set when a probe begins, whatever it finds, so a failed probe is not repeated before FreeOpenGL.
std::atomic<int32_t> loaded{0};
std::atomic<int32_t> available{0};

// Per component of the display depth: 8 bits for true colour, fewer below.
int ComponentBits() { return GetDisplayDepth() >= 24 ? 8 : GetDisplayDepth() / 3; }

bool ResolveInContext(const char* name, void* context) {
  return static_cast<QOpenGLContext*>(context)->getProcAddress(name) != nullptr;
}

bool ProbeOpenGL() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
  QOffscreenSurface surface;
  surface.setFormat(GlPixelFormat());
  surface.create();
  QOpenGLContext context;
  context.setFormat(GlPixelFormat());
  // The context must be current before any function is looked up in it.
  if (!surface.isValid() || !context.create() || !context.makeCurrent(&surface)) return false;
  auto* functions = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(&context);
  const bool complete = functions && functions->initializeOpenGLFunctions() &&
                        ResolveGlEntryPoints(ResolveInContext, &context) &&
                        context.supportsThreadedOpenGL();
  context.doneCurrent();
  return complete;
}

}  // namespace

// Stops at the first name the resolver cannot find and traces it.
int32_t ResolveGlEntryPoints(GlResolver resolve, void* user) {
  for (const char* name : kGlEntryPoints) {
    if (!resolve(name, user)) {
      DebugTrace("%s", name);
      return 0;
    }
  }
  return 1;
}

QSurfaceFormat GlPixelFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  // Calls such as glBegin and glMatrixMode are absent from the core profile.
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  // A display depth of 16 gives 16 / 3 = 5 bits, while 24 and 32 give 8.
  const int bits = ComponentBits();
  format.setRedBufferSize(bits);
  format.setGreenBufferSize(bits);
  format.setBlueBufferSize(bits);
  format.setDepthBufferSize(32);
  return format;
}

void LoadOpenGL() {
  if (loaded.exchange(1)) return;
  available = ProbeOpenGL() ? 1 : 0;
}

void FreeOpenGL() {
  available = 0;
  // Cleared last, so a probe that starts afterwards cannot have its result overwritten by the line
  // above.
  loaded = 0;
}

int32_t IsOpenGLAvailable() { return available; }

}  // namespace vorlan
