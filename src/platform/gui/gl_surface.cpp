/*
 * Draws one window with OpenGL immediate mode on a native child window laid over its drawing area.
 * Attach builds the child window and the context; a frame then runs BeginFrame, BeginPrimitive,
 * vertices, EndPrimitive, EndFrame. BeginFrame holds frameLock until EndFrame and records its
 * thread in frameThread; the vertex calls go through Emitting, which answers null outside a
 * bracket or on another thread, so stray ones are dropped. Pen, clear colour and depth flag
 * outlive a frame and are applied by the next BeginFrame.
 */
#include "platform/gui/gl_surface.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_1_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <atomic>
#include <mutex>

#include "platform/gui/dialog_widget.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/gl_binding.h"
#include "platform/math/vector.h"
#include "platform/os/debug_trace.h"
#include "platform/os/display.h"

namespace vorlan {

namespace {

// Depths of the pixel projection: lines are drawn at this depth.
constexpr double kNearPlane = 1000000.0;
// Near lies above far, so glOrtho maps z to z / 1000000 and a smaller z is nearer to the viewer.
constexpr double kFarPlane = -1000000.0;
// Maps to 0.9999, just in front of the cleared depth: plain lines show on empty background but
// lose to nearly anything drawn nearer.
constexpr int32_t kLineDepth = 999900;
// LineZ takes depths in 1/256 units: z = 512 becomes 2.0.
constexpr float kDepthScale = 1.0f / 256.0f;

// Maps 0..255 to 0..1, so 255 gives 1.0; the value is not clamped here.
float Component(int32_t value) { return float(value) / 255.0f; }

}  // namespace

struct GlSurface::State {
  DialogWindow* window = nullptr;
  QOpenGLContext* context = nullptr;
  // The child window covering the drawing area; the widget owns the QWindow.
  QPointer<QWidget> container;
  // Becomes null by itself when the child window dies with its parent widget, hence the null
  // checks in BeginFrame and EndFrame.
  QPointer<QWindow> glWindow;
  QOpenGLFunctions_1_1* functions = nullptr;
  // One frame at a time; the owner thread is inside one.
  std::mutex frameLock;
  // Atomic because Drawing compares it without holding frameLock, possibly while another thread
  // starts or ends a frame.
  std::atomic<QThread*> frameThread{nullptr};
  int32_t zFlag = 0;
  // The open bracket: 0 none, 1 lines, 2 triangles.
  int32_t primitive = 0;
  float clear[3] = {0, 0, 0};
  float pen[3] = {0, 0, 0};
};

GlSurface::GlSurface() : state_(new State) {}

GlSurface::~GlSurface() {
  Free();
  delete state_;
}

bool GlSurface::IsAttached() const { return state_->context != nullptr; }

// Creates widgets, so it belongs on the GUI thread. The size is taken from the window once, here;
// BeginFrame uses it for viewport and projection.
int32_t GlSurface::Attach(DialogWindow* window) {
  if (!IsOpenGLAvailable() || !window) return 0;
  if (IsAttached()) Free();
  DialogWidget* widget = DialogWidget::Of(window->GetHwnd());
  if (!widget) return 0;
  State& s = *state_;
  s.window = window;
  width = window->Width();
  height = window->Height();
  depth = GetDisplayDepth();

  auto* glWindow = new QWindow;
  glWindow->setSurfaceType(QSurface::OpenGLSurface);
  glWindow->setFormat(GlPixelFormat());
  // The mouse belongs to the client area below it.
  glWindow->setFlag(Qt::WindowTransparentForInput);
  // The container takes ownership of glWindow, so Free deletes only the container.
  QWidget* container = QWidget::createWindowContainer(glWindow, widget->Client());
  container->setAttribute(Qt::WA_TransparentForMouseEvents);
  container->setGeometry(0, 0, width, height);
  container->show();
  // The context can only become current on a window that has its platform handle, so it is forced
  // into being now.
  if (!glWindow->handle()) glWindow->create();
  // Stored before the context is tried, so that Free in the failure branch finds and removes them.
  s.container = container;
  s.glWindow = glWindow;
  auto* context = new QOpenGLContext;
  context->setFormat(GlPixelFormat());
  if (!glWindow->handle() || !context->create()) {
    DebugTrace("No OpenGL context");
    // Not yet in the state, so Free would not delete it.
    delete context;
    Free();
    return 0;
  }
  // Frames pull it to their thread.
  context->moveToThread(nullptr);
  s.context = context;
  return 1;
}

// A frame on this thread is ended first, because frameLock is not recursive and taking it again
// would hang. A frame on another thread is waited for.
void GlSurface::Free() {
  State& s = *state_;
  if (s.frameThread == QThread::currentThread()) EndFrame();
  std::lock_guard<std::mutex> hold(s.frameLock);
  delete s.context;
  s.context = nullptr;
  s.functions = nullptr;
  delete s.container.data();
  s.container = nullptr;
  s.glWindow = nullptr;
  s.window = nullptr;
}

QOpenGLFunctions_1_1* GlSurface::Functions() { return Drawing(); }

// The thread is compared before functions is read, so only the thread that set the pointer reads
// it here.
QOpenGLFunctions_1_1* GlSurface::Drawing() {
  const State& s = *state_;
  return s.frameThread.load() == QThread::currentThread() ? s.functions : nullptr;
}

QOpenGLFunctions_1_1* GlSurface::Emitting() { return state_->primitive ? Drawing() : nullptr; }

void GlSurface::BeginFrame() {
  State& s = *state_;
  // A frame left open on this thread still holds the lock; ending it avoids waiting for ourselves.
  if (s.frameThread == QThread::currentThread()) EndFrame();
  s.frameLock.lock();
  // Tested under the lock, since Free clears both under it. Without a context no frame starts and
  // later drawing calls find no functions.
  if (!s.context || !s.glWindow) {
    s.frameLock.unlock();
    return;
  }
  // A context without a thread may be pulled by any thread, and must live on the calling one
  // before makeCurrent. Each failure below pushes it back to no thread before unlocking, so that
  // the next frame can pull it.
  s.context->moveToThread(QThread::currentThread());
  if (!s.context->makeCurrent(s.glWindow)) {
    s.context->moveToThread(nullptr);
    s.frameLock.unlock();
    return;
  }
  s.functions = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_1_1>(s.context);
  if (!s.functions || !s.functions->initializeOpenGLFunctions()) {
    s.functions = nullptr;
    s.context->doneCurrent();
    s.context->moveToThread(nullptr);
    s.frameLock.unlock();
    return;
  }
  // Set only once the functions work; from here on Drawing answers on this thread.
  s.frameThread = QThread::currentThread();
  s.primitive = 0;
  QOpenGLFunctions_1_1* gl = s.functions;
  if (s.zFlag) {
    gl->glEnable(GL_DEPTH_TEST);
    gl->glShadeModel(GL_SMOOTH);
  } else {
    gl->glDisable(GL_DEPTH_TEST);
    gl->glShadeModel(GL_FLAT);
  }
  // The child window may still have had no size when the context first met it.
  const qreal ratio = s.glWindow->devicePixelRatio();
  // The viewport counts device pixels: a width of 400 at ratio 2 gives 800.
  gl->glViewport(0, 0, int(width * ratio), int(height * ratio));
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  // Puts x = 0 at the left edge and width - 1 at the right, y = 0 at the top and height - 1 at the
  // bottom.
  gl->glOrtho(0, width - 1, height - 1, 0, kNearPlane, kFarPlane);
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glLoadIdentity();
  gl->glClearColor(s.clear[0], s.clear[1], s.clear[2], 1.0f);
  gl->glClearDepth(1.0);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl->glColor3f(s.pen[0], s.pen[1], s.pen[2]);
}

void GlSurface::EndFrame() {
  State& s = *state_;
  QOpenGLFunctions_1_1* gl = Drawing();
  if (!gl) return;
  // glFinish is an error between glBegin and glEnd, so an open bracket is closed first.
  if (s.primitive) EndPrimitive();
  gl->glFinish();
  if (s.glWindow) s.context->swapBuffers(s.glWindow);
  s.context->doneCurrent();
  // Only the thread that owns the context may push it away, so this must happen here and after
  // doneCurrent.
  s.context->moveToThread(nullptr);
  s.functions = nullptr;
  // Cleared before the unlock: afterwards another thread may already have entered its own frame
  // and set it.
  s.frameThread = nullptr;
  s.frameLock.unlock();
}

void GlSurface::BeginPrimitive(int32_t kind) {
  QOpenGLFunctions_1_1* gl = Drawing();
  // Brackets do not nest: a second begin is ignored and the first kind stays.
  if (!gl || state_->primitive) return;
  gl->glBegin(kind == 1 ? GL_LINES : GL_TRIANGLES);
  // Any kind but 1 is stored as 2, so even kind 0 counts as an open bracket.
  state_->primitive = kind == 1 ? 1 : 2;
}

void GlSurface::EndPrimitive() {
  QOpenGLFunctions_1_1* gl = Emitting();
  if (!gl) return;
  gl->glEnd();
  state_->primitive = 0;
}

void GlSurface::SetPen(int32_t r, int32_t g, int32_t b) {
  float* pen = state_->pen;
  pen[0] = Component(r);
  pen[1] = Component(g);
  pen[2] = Component(b);
  if (QOpenGLFunctions_1_1* gl = Drawing()) gl->glColor3f(pen[0], pen[1], pen[2]);
}

void GlSurface::Clear(int32_t r, int32_t g, int32_t b) {
  float* clear = state_->clear;
  clear[0] = Component(r);
  clear[1] = Component(g);
  clear[2] = Component(b);
}

// The rectangle and the background picture are ignored: the whole surface takes the colour at the
// next BeginFrame.
void GlSurface::FillRect(int32_t, int32_t, int32_t, int32_t, int32_t r, int32_t g, int32_t b,
                         Bitmap*, int32_t, int32_t, int32_t, int32_t) {
  Clear(r, g, b);
}

void GlSurface::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  QOpenGLFunctions_1_1* gl = Emitting();
  if (!gl) return;
  gl->glVertex3i(x1, y1, kLineDepth);
  gl->glVertex3i(x2, y2, kLineDepth);
}

void GlSurface::LineZ(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) {
  QOpenGLFunctions_1_1* gl = Emitting();
  if (!gl) return;
  gl->glVertex3f(float(x1), float(y1), float(z1) * kDepthScale);
  gl->glVertex3f(float(x2), float(y2), float(z2) * kDepthScale);
}

void GlSurface::PolygonFlat(const Vector* points, const Vector& color, int32_t count) {
  QOpenGLFunctions_1_1* gl = Emitting();
  if (!gl || !points) return;
  // Components go to OpenGL unscaled, so they run 0..1, unlike the 0..255 of SetPen. The colour
  // stays current after the polygon.
  gl->glColor3f(color.x, color.y, color.z);
  // Five points give the triangles (0,1,2), (0,2,3) and (0,3,4); fewer than three give none. The
  // fan fills the outline correctly for convex polygons.
  for (int32_t i = 1; i + 1 < count; ++i) {
    for (const Vector* p : {&points[0], &points[i], &points[i + 1]}) {
      gl->glVertex3f(p->x, p->y, p->z);
    }
  }
}

// Colours blend across a triangle only under GL_SMOOTH, which BeginFrame picks when the depth flag
// is set. Under GL_FLAT each triangle takes the colour of its last point, i + 1.
void GlSurface::PolygonGouraud(const Vector* points, const Vector* colors, int32_t count) {
  QOpenGLFunctions_1_1* gl = Emitting();
  if (!gl || !points || !colors) return;
  for (int32_t i = 1; i + 1 < count; ++i) {
    for (int32_t k : {0, i, i + 1}) {
      gl->glColor3f(colors[k].x, colors[k].y, colors[k].z);
      gl->glVertex3f(points[k].x, points[k].y, points[k].z);
    }
  }
}

int32_t GlSurface::HasZBuffer() { return state_->zFlag; }
int32_t* GlSurface::GetZBuffer() { return nullptr; }

// Takes effect at the next BeginFrame; a running frame keeps its depth test.
int32_t GlSurface::AddZBuffer() {
  state_->zFlag = 1;
  return 1;
}

int32_t GlSurface::FreeZBuffer() {
  state_->zFlag = 0;
  return 1;
}

// Picture operations: a window's OpenGL surface holds no picture.
int32_t GlSurface::Init(int32_t, int32_t, int32_t) { return 0; }
int32_t GlSurface::Load(const char*, int32_t, int32_t* isMovie) {
  if (isMovie) *isMovie = 0;
  return 0;
}
int32_t GlSurface::LoadResource(int32_t) { return 0; }
int32_t GlSurface::Save(const char*, int32_t, int32_t, int32_t) { return 0; }
int32_t GlSurface::MovieOpen(const char*, int32_t, int32_t, int32_t, int32_t, void*) { return 0; }
int32_t GlSurface::MovieClose() { return 0; }
int32_t GlSurface::MovieWriteFrame() { return 0; }
void GlSurface::Blit(DialogWindow*, int32_t) {}
void GlSurface::BlitPart(DialogWindow*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void GlSurface::BlitScaled(DialogWindow*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                           int32_t, int32_t) {}
int32_t GlSurface::RealizePalette(DialogWindow*) { return 0; }
void GlSurface::CopyToClipboard(DialogWindow*) {}
int32_t GlSurface::CopyTo(Bitmap*) { return 0; }
void GlSurface::ScaleInto(Bitmap*, int32_t, bool) {}
int32_t GlSurface::DrawScaled(Bitmap*, int32_t, int32_t, int32_t, int32_t) { return 0; }
void GlSurface::PlotPixel(int32_t, int32_t) {}
void GlSurface::SetPixel(int32_t, int32_t, int32_t, int32_t, int32_t) {}

// Black is written rather than nothing, so callers never read unset values.
void GlSurface::GetRgb(int32_t, int32_t, int16_t* r, int16_t* g, int16_t* b) {
  if (r) *r = 0;
  if (g) *g = 0;
  if (b) *b = 0;
}

void GlSurface::GetColor(Vector* out, int32_t, int32_t) {
  if (out) *out = Vector{0, 0, 0};
}

int32_t GlSurface::AddChannel(int32_t) { return 0; }
void GlSurface::FreeChannel(int32_t) {}

void GlSurface::GetChannelPixel(int32_t, int32_t, int32_t, uint8_t* out) {
  if (out) *out = 0;
}

void GlSurface::SetChannelPixel(int32_t, int32_t, int32_t, int32_t) {}
int32_t GlSurface::SaveChannel(int32_t, const char*) { return 0; }
int32_t GlSurface::FirstChannel() { return 0; }
void GlSurface::ClearZBuffer(int32_t, int32_t, int32_t, int32_t) {}
void GlSurface::SetZPixel(int32_t, int32_t, int32_t) {}
void GlSurface::PolygonTextured(const Vector*, const Vector*, const Vector*, int32_t) {}

}  // namespace vorlan
