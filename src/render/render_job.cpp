/*
 * Carries a render request from the caller's thread to finished pictures on the job's own thread.
 * Prepare copies the request into the job, settles the frame range and the settings that exclude
 * each other, and copies the document. Main then picks one path by render mode and target, and
 * that path ends the progress and empties the copy. Results travel as render codes, with 0 for
 * finished, and a stop replaces other results in the paths here. SetViewRegion has to come before
 * Prepare for an editor render, because the pane is chosen from the region.
 */
#include "render/render_job.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/file_requester.h"
#include "platform/gui/message_box.h"
#include "platform/os/debug_trace.h"
#include "platform/os/event_list.h"
#include "platform/os/memory.h"
#include "platform/os/mouse_cursor.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "platform/os/startup.h"
#include "platform/os/gui_call.h"
#include "render/render_frame.h"
#include "render/render_stages.h"
#include "scene/display_info.h"
#include "scene/files/file_loading.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"

namespace vorlan {
namespace {

constexpr int32_t kStringPreparing = 6056;
constexpr int32_t kStringNoFileName = 6302;
constexpr int32_t kStringOutputWithoutSaving = 6303;

// Cursors belong to the GUI thread; the Browser prepares on its own.
void SetCursorHere(int32_t kind) {
  if (IsGuiThread()) SetMouseCursor(kind);
}

bool IsPositive(const Time& t) { return Time::Greater(t, Time()) != 0; }

// The editor pane of a region's pane corner; at the window's top-left corner
// (or without region) the active pane, -1.
int32_t PaneOfCorner(int32_t left, int32_t top) {
  // A corner at (320, 0) gives pane 2, (0, 240) gives 1 and (320, 240) gives 0; the -1 of an unset
  // region falls through to the active pane.
  if (left > 0 && top > 0) return 0;
  if (left > 0) return 2;
  if (top > 0) return 1;
  return -1;
}

RenderJob* editorJob = nullptr;
RenderJob* pictureJob = nullptr;

}  // namespace

// Walks the siblings in a loop and the children by recursion, and ends at the first hit. Display
// modes below DISPLAY_WIREFRAME count as shaded.
int32_t HasShadedDisplayTag(SceneObject* object) {
  for (; object; object = object->GetNext()) {
    DisplayInfo* info = object->GetDisplayInfo();
    if (info && info->display < DISPLAY_WIREFRAME) return 1;
    if (HasShadedDisplayTag(object->GetDown())) return 1;
  }
  return 0;
}

// Calling it again keeps the jobs that exist and tries only for a missing one, so a failure for
// one job leaves the other in place.
int32_t CreateApplicationRenderJobs() {
  if (!editorJob) editorJob = new (kEditorRenderJobTag) RenderJob;
  if (!pictureJob) pictureJob = new (kPictureRenderJobTag) RenderJob;
  return editorJob && pictureJob ? 1 : 0;
}

void DestroyApplicationRenderJobs() {
  delete editorJob;
  delete pictureJob;
  editorJob = pictureJob = nullptr;
}

RenderJob* GetEditorRenderJob() { return editorJob; }
RenderJob* GetPictureRenderJob() { return pictureJob; }

// Being noexcept matters: a null result then makes the new expression give null without running
// the constructor.
void* RenderJob::operator new(size_t size, int32_t tag) noexcept {
  return MemAlloc(static_cast<int32_t>(size), tag);
}

void RenderJob::operator delete(void* block) noexcept { MemFree(block); }

// Matches the tagged new; the language calls it only when the constructor throws.
void RenderJob::operator delete(void* block, int32_t) noexcept { MemFree(block); }

RenderJob::RenderJob() { SetStackBytes(kRenderStackBytes); }

// Main uses the members: the thread ends before they go.
RenderJob::~RenderJob() { End(); }

void RenderJob::SetViewRegion(int32_t paneLeft, int32_t paneTop, int32_t x1, int32_t y1,
                              int32_t x2, int32_t y2) {
  const int32_t values[6] = {paneLeft, paneTop, x1, y1, x2, y2};
  std::copy(values, values + 6, region);
}

int32_t RenderJob::FailPrepare() {
  progress.End(0);
  SetCursorHere(MOUSE_ARROW);
  return 0;
}

// Yes renders on without a file, No asks for one, and anything else cancels. The chosen path is
// built in a larger local buffer and copied only when it fits with its terminator, so settings
// stay untouched on failure.
int32_t RenderJob::AskForOutputPath(const RenderRequest& request) {
  const int32_t answer =
      MessageBoxId(kStringNoFileName, PROMPT_YESNOCANCEL | PROMPT_ICONQUESTION, outputWindow);
  if (answer == ANSWER_YES) return 1;
  if (answer != ANSWER_NO) return 0;
  char path[kMaxPath] = {};
  std::strcpy(path, settings.picturePath);
  if (!SelectFileOrDirectory(request.outputWindow, path, 0, nullptr)) return 0;
  if (std::strlen(path) >= sizeof(settings.picturePath)) return 0;
  std::strcpy(settings.picturePath, path);
  return 1;
}

// Runs on the calling thread before Start. All later changes go to the job's own settings, never
// to the caller's. Once the document copy has succeeded, a failing return must also empty it.
int32_t RenderJob::Prepare(RenderRequest request) {
  SetCursorHere(MOUSE_BUSY);
  Document* source = request.document;
  askUser = request.askUser;
  port = request.port;
  settings = request.settings;
  toPicture = request.toPicture;
  outputWindow = request.outputWindow;
  breakThread = request.breakThread ? request.breakThread : this;
  animation = 0;
  logRecord.result = RENDER_FINISHED;
  logRecord.frameCount = 0;
  logRecord.sceneMotionBlur = 0;
  // The path is read with strlen and strcpy further on, so it needs a terminator whatever the
  // request held.
  settings.picturePath[sizeof(settings.picturePath) - 1] = 0;
  settings.frameRate = std::clamp(settings.frameRate, Document::kMinFps, Document::kMaxFps);
  if (!source || settings.width <= 0 || settings.height <= 0) {
    DebugTrace("Render request without document or picture size");
    return FailPrepare();
  }

  // An editor render takes its frame rate from the document. This has to precede the range below,
  // which is quantized to that rate.
  if (!toPicture) {
    const int32_t pane = PaneOfCorner(region[0], region[1]);
    if (!GetRenderStages().bindEditorPane.CallOr(0, source, outputWindow, port, pane, &viewProjection)) {
      return FailPrepare();
    }
    settings.frameRate = source->GetFps();
  }

  if (!document.CreateDefaultCamera()) return FailPrepare();
  Time maxTime;
  source->GetMaxTime(maxTime, 1);

  // The frame range, never before 0 and never ending before it starts.
  if (!toPicture || settings.frameRange == 1) {
    start = end = source->GetTime();
  } else if (settings.frameRange == 2) {
    start = Time();
    end = maxTime;
  } else {
    start = settings.from;
    end = settings.to;
  }
  // Start is raised first, then end is measured against it: a range from -2 s to -1 s becomes 0 to
  // 0, and one from 3 s to 1 s becomes 3 to 3.
  if (Time::Less(start, Time())) start = Time();
  if (Time::Less(end, start)) end = start;
  start.Quantize(settings.frameRate);
  end.Quantize(settings.frameRate);

  // A document without any length still counts as an animation when the chosen range ends after 0.
  // Panoramas never do.
  animation = toPicture && settings.panorama == 0 && (IsPositive(maxTime) || IsPositive(end));

  // Fields are kept only for an animation in render mode 3, and scene motion blur switches object
  // motion blur off.
  if (!(animation && settings.renderMode == 3)) settings.fieldRendering = 0;
  if (settings.sceneMotionBlur) settings.objectMotionBlur = 0;
  // Fields need two lines; a single line renders without them.
  if (settings.fieldRendering && (settings.height & 1)) {
    // A height of 101 becomes 100.
    if (settings.height > 1) {
      settings.height -= 1;
    } else {
      settings.fieldRendering = 0;
    }
  }

  // Only output of several pictures asks for a file name. With askUser 0 the render goes on
  // without one.
  const bool manyPictures =
      (animation && Time::Greater(end, start)) || (settings.panorama != 0 && toPicture);
  if (manyPictures && !settings.picturePath[0] && askUser && !AskForOutputPath(request)) {
    return FailPrepare();
  }

  if (request.progressWindow) {
    if (settings.panorama >= 1 && settings.panorama <= 3) {
      Time last;
      // The grid modes count views as seconds: 12 x 3 steps end at second 35. The lower bound of 0
      // covers a step count of 0.
      last.SetSeconds(std::max(settings.horizontalSteps * settings.verticalSteps - 1, 0));
      progress.Begin(request.progressWindow, Time(), last, 0, nullptr);
    } else if (animation) {
      progress.Begin(request.progressWindow, start, end, settings.frameRate, request.units);
    } else {
      progress.Begin(request.progressWindow, Time(), Time(), 1, nullptr);
    }
    progress.SetStatus(kStringPreparing, nullptr);
  }

  if (!source->CopyTo(&document)) return FailPrepare();
  if (toPicture && !ResetEmitters(document.GetFirstObject())) {
    document.FreeContents();
    return FailPrepare();
  }

  // A bare file name goes beside the document, or into the program folder.
  if (settings.picturePath[0]) {
    char directory[kMaxPath];
    char name[kMaxPath];
    SplitPath(settings.picturePath, directory, name);
    // Only a name without a directory is completed; a path with one is kept as given. The 2 leaves
    // room for a separator and the terminator, and the result is measured again because
    // settings.picturePath has its own size.
    if (!directory[0]) {
      const char* base = source->GetDirectory()[0] ? source->GetDirectory() : GetProgramDir();
      char joined[kMaxPath];
      if (std::strlen(base) + std::strlen(name) + 2 > sizeof(joined)) {
        document.FreeContents();
        return FailPrepare();
      }
      JoinPath(joined, base, name);
      if (std::strlen(joined) >= sizeof(settings.picturePath)) {
        DebugTrace("Render output path too long");
        document.FreeContents();
        return FailPrepare();
      }
      std::strcpy(settings.picturePath, joined);
    }
  }

  SetCursorHere(MOUSE_ARROW);
  return 1;
}

int32_t RenderJob::ResetEmitters(SceneObject* first) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    if (object->GetType() == OBJECT_EMITTER) {
      // Looked up only when an emitter is met, so a document without emitters renders even where
      // this stage is missing.
      const auto reset = GetRenderStages().resetParticlesForRender.Get();
      if (!reset) {
        DebugTrace("Render stage ResetParticlesForRender missing");
        return 0;
      }
      if (!reset(object)) return 0;
    }
    if (!ResetEmitters(object->GetDown())) return 0;
  }
  return 1;
}

void RenderJob::TitleOutputWindow() {
  char title[kMaxPath] = {};
  if (settings.picturePath[0]) {
    char directory[kMaxPath];
    SplitPath(settings.picturePath, directory, title);
    StripSuffix(title);
  } else {
    LoadResString(kStringOutputWithoutSaving, title);
  }
  if (!outputWindow) return;
  DialogWindow* window = outputWindow;
  // The title is a local of this thread; it stays valid because the call waits for the GUI thread
  // to finish.
  WaitOnGuiThread([&] {
    window->SetTitle(title);
    window->ToFront();
    window->Show(true);
  });
}

void RenderJob::FreeDocument() {
  // The cursor changes only when this runs on the GUI thread; from the job's thread both calls do
  // nothing.
  SetCursorHere(MOUSE_BUSY);
  document.FreeContents();
  SetCursorHere(MOUSE_ARROW);
}

// Render mode 0 is tested first, so it wins over the editor view and the panorama. Each path has
// to end the progress and free the copy itself, which is why the missing stage does both here.
int32_t RenderJob::ChoosePath() {
  const RenderStages& stages = GetRenderStages();
  if (settings.renderMode == 0) return RenderAsEditor();
  if (!toPicture) return RenderIntoView();
  const auto path = settings.panorama != 0 ? stages.renderVR.Get() : stages.renderFrames.Get();
  if (path) return path(this);
  // The path would have ended the progress and emptied the copy.
  progress.End(toPicture);
  FreeDocument();
  return MissingRenderStage(settings.panorama != 0 ? "RenderVR" : "RenderFrames");
}

int32_t RenderJob::Main() {
  const RenderStages& stages = GetRenderStages();
  const bool protocol = toPicture && settings.protocolFile;
  if (toPicture) {
    TitleOutputWindow();
    if (protocol) stages.fillLogRecord.Call(this);
  }
  const int32_t result = ChoosePath();
  logRecord.result = result;
  // The log is written before the list of missing textures is cleared, since that list is part of
  // the record. Clearing it also gives the next render an empty one.
  if (protocol) stages.writeRenderLog.Call(&logRecord, &document);
  logRecord.missingTextures.Clear();
  // Posted whatever the result, so a stopped or failed editor render is announced too.
  if (!toPicture) PostEvent(kEditorRenderDoneEvent, 0, 0);
  return result == RENDER_FINISHED ? 1 : 0;
}

int32_t RenderJob::RenderIntoView() {
  settings.fieldRendering = 0;
  settings.alphaChannel = 0;
  settings.depthChannel = 0;
  settings.objectMotionBlur = 0;
  document.SetTime(document.GetTime(), 0, 1, 0, 0);
  // The frame lives only for this call, but it borrows the job's thread park, so the workers'
  // threads outlast it.
  RenderFrame frame;
  frame.threadPark = &threadPark_;
  int32_t result = frame.Render(&document, &viewProjection, settings, outputWindow, port, 0, 0,
                                &logRecord.missingTextures, &progress, this, 0, askUser, region[0],
                                region[1], region[2], region[3], region[4], region[5], 0.0f, 0.0f);
  logRecord.result = result;
  progress.End(toPicture);
  FreeDocument();
  // A stop that arrives during the clean-up still counts.
  if (TestBreak()) result = RENDER_STOPPED;
  return result;
}

// Draws each frame as the editor does, saves it and moves on. All five output stages must be
// present before the first one runs, so a missing one cannot leave a movie half written.
int32_t RenderJob::RenderAsEditor() {
  const int32_t fps = settings.frameRate;
  const int32_t firstFrame = start.GetFrame(fps);
  int32_t result = RENDER_FINISHED;
  if (toPicture) {
    // Read once: the whole path runs with the stages it started with.
    const RenderStages& stages = GetRenderStages();
    const auto confirmOverwrite = stages.confirmOverwrite.Get();
    const auto openMovieOutput = stages.openMovieOutput.Get();
    const auto saveFrame = stages.saveFrame.Get();
    const auto closeMovieOutput = stages.closeMovieOutput.Get();
    const auto drawEditorFrame = stages.drawEditorFrame.Get();
    if (!confirmOverwrite || !openMovieOutput || !saveFrame || !closeMovieOutput || !drawEditorFrame) {
      progress.End(toPicture);
      FreeDocument();
      return MissingRenderStage("picture output");
    }
    if (!confirmOverwrite(this, firstFrame)) {
      result = RENDER_STOPPED;
    } else if (!openMovieOutput(this)) {
      result = RENDER_SAVE_FAILED;
    } else {
      Time span;
      Time::Sub(span, end, start);
      // Both ends belong to the range: frames 10 to 19 give a span of 9 and so 10 pictures, and
      // equal ends give 1.
      const int32_t count = span.GetFrame(fps) + 1;
      logRecord.frameCount = count;
      logRecord.sceneMotionBlur = 0;
      for (int32_t i = 0; i < count; ++i) {
        if (TestBreak()) break;
        Time t;
        // Each time is made from the whole frame number, so no rounding error adds up over a long
        // animation.
        t.Set(firstFrame + i, fps);
        progress.SetFrame(t);
        document.SetTime(t, 0, 1, 0, 0);
        progress.SetStatus(kStringPreparing, nullptr);
        if (port) {
          // A wireframe document still needs the depth buffer when a single object's tag asks for
          // a shaded mode. The tree is searched at every frame, after SetTime.
          if (document.GetDisplayInfo()->display < DISPLAY_WIREFRAME) {
            port->AddZBuffer();
          } else if (HasShadedDisplayTag(document.GetFirstObject()) && !port->HasZBuffer()) {
            port->AddZBuffer();
          }
        }
        drawEditorFrame(&document, outputWindow, port, &progress);
        if (outputWindow) {
          DialogWindow* window = outputWindow;
          WaitOnGuiThread([window] { window->Invalidate(); });
        }
        // A stop during the drawing may leave the picture unfinished, so it is not saved.
        if (!TestBreak() && !saveFrame(this, firstFrame + i, 0, 0)) {
          result = RENDER_SAVE_FAILED;
          break;
        }
      }
    }
    // Runs after a refused overwrite or a failed save as well. Its own result counts only when
    // nothing failed before it.
    const int32_t closed = closeMovieOutput(this);
    if (result == RENDER_FINISHED) result = closed;
  }
  progress.End(toPicture);
  FreeDocument();
  if (TestBreak()) result = RENDER_STOPPED;
  return result;
}

}  // namespace vorlan
