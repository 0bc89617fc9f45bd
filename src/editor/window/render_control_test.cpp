// Render starts from the main window: picture sizes, the question before a
// running picture render loses its picture, and renders into the view.
#include <atomic>
#include <thread>

#include <filesystem>

#include "animation/windows/time_manager.h"
#include "editor/window/main_window_commands_test_support.h"
#include "editor/window/view_draw_thread.h"
#include "geometry/primitives/primitive_meshes.h"
#include "objects/sphere_object.h"
#include "resources/command_ids.h"
#include "scene/element_factories.h"
#include "editor/window/output_view.h"
#include "scene/tracks/key.h"
#include "scene/tracks/track.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/psr_key_data.h"
#include "platform/os/res_string.h"
#include "platform/pictures/outside_tool_support.h"
#include "platform/pictures/picture_registry.h"
#include "render/convert/conversion_stages.h"
#include "render/output/output_stages.h"
#include "render/output/output_test_support.h"
#include "render/render_test_support.h"
#include "render/shade/illumination.h"
#include "render/trace/render_picture.h"

namespace vorlan::testing {
namespace {
namespace render_control_test {

// A frame loop that renders until it is released or told to stop.
std::atomic<int32_t> releaseFrames{0};
// Counts entries into the frame loop. A test polls it to learn that the render thread has reached
// the loop, since IsRunning alone does not tell how far the job has got.
std::atomic<int32_t> framesEntered{0};
// Runs in place of the real frame loop on the job's thread. It looks about once a millisecond for
// a release or a break, and answers RENDER_FINISHED for both, so the result does not tell a
// stopped render from a released one.
int32_t HoldingFrames(RenderJob* job) {
  ++framesEntered;
  while (!releaseFrames.load() && !job->breakThread->TestBreak()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return RENDER_FINISHED;
}

class RenderControlTest : public MainWindowCommandTest {
 protected:
  // Both counters outlive a single test. A releaseFrames left at 1 would let the next held render
  // end at once, and an old framesEntered would end the next wait before the loop was reached.
  void SetUp() override {
    MainWindowCommandTest::SetUp();
    releaseFrames = 0;
    framesEntered = 0;
  }
  // Names two stages and leaves the rest of the set at its defaults. The pane binder is read from
  // the installed stages while the argument for StagesScope is built, so it is picked up before
  // the scope's constructor runs.
  RenderStageFunctions Stages() {
    return {.renderFrames = &HoldingFrames, .bindEditorPane = GetRenderStages().bindEditorPane.Get()};
  }
};

TEST_F(RenderControlTest, PictureRenderSizesFollowTheSettings) {
  StagesScope scope(Stages());
  // Preset 0 ignores the settings' 100 x 100 and takes the window's size. With film format 1 the
  // height comes from the aspect: 640 * 9 / 16 = 360 replaces 480. With fields, 241 is odd and
  // becomes 242, while 240 is even and stays.
  struct Case {
    int32_t preset, width, height, film, fields;
    float aspectX, aspectY;
    int32_t wantWidth, wantHeight;
  } cases[] = {
      {0, 100, 100, 0, 0, 4, 3, kWidth, kHeight},  // "As Editor": the window's size
      {3, 640, 480, 1, 0, 16, 9, 640, 360},        // film format 16 : 9
      {3, 320, 241, 0, 1, 4, 3, 320, 242},         // fields need an even height
      {3, 320, 240, 0, 1, 4, 3, 320, 240},
  };
  for (const Case& c : cases) {
    RenderSettings settings;
    settings.resolutionPreset = c.preset;
    settings.width = c.width;
    settings.height = c.height;
    settings.filmFormat = c.film;
    settings.fieldRendering = c.fields;
    settings.filmAspectX = c.aspectX;
    settings.filmAspectY = c.aspectY;
    // This only prepares the job; no thread starts. The question about a running render depends on
    // the batch argument, not on the ask argument, but with nothing running it does not come up.
    ASSERT_EQ(window.StartRender(document, settings, 1, 0, nullptr), 1) << c.wantHeight;
    Bitmap* picture = Output()->GetPicture();
    EXPECT_EQ(picture->width, c.wantWidth);
    EXPECT_EQ(picture->height, c.wantHeight);
    EXPECT_EQ(picture->depth, 24);
    EXPECT_TRUE(Output()->IsOpen());
    // The job sees the picture's own proportions.
    const RenderJob* job = GetPictureRenderJob();
    // The job must draw into the very bitmap the Output window shows, so this compares addresses,
    // not contents.
    EXPECT_EQ(job->port, picture);
    EXPECT_EQ(job->settings.width, c.wantWidth);
    // StartRender overwrites the film aspect with the final width and height. The 320 x 242 case
    // therefore carries 320 : 242 here and no longer the 4 : 3 it was given.
    EXPECT_FLOAT_EQ(job->settings.filmAspectX / job->settings.filmAspectY, float(c.wantWidth) / float(c.wantHeight));
    // The job holds its own copy of the document. No render was started, so nothing is still using
    // the copy when it is emptied for the next case.
    GetPictureRenderJob()->document.FreeContents();
  }
}

TEST_F(RenderControlTest, ASecondPictureRenderAsksBeforeItReplacesThePicture) {
  StagesScope scope(Stages());
  document->GetRenderSettings()->width = 64;
  document->GetRenderSettings()->height = 48;
  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  RenderJob* job = GetPictureRenderJob();
  while (!framesEntered.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(job->IsRunning());
  // No batch runs, so GetRenderThread falls through to the picture job. This is the thread
  // StopRenderAsking would end.
  EXPECT_EQ(GetRenderThread(), job);
  Bitmap* picture = Output()->GetPicture();
  // The address of the pixel buffer is kept as well as the size, to notice a picture that was
  // replaced while the render still writes into it.
  const uint8_t* pixels = picture->pixels;

  RenderSettings other;
  other.width = 32;
  other.height = 16;
  {
    ScriptedPrompts prompts({ANSWER_NO});
    // The 0 comes from StopRenderAsking, which StartRender calls before NewPicture. With the two
    // the other way round, the running job would lose its buffer even when the user answers No.
    EXPECT_EQ(window.StartRender(document, other, 1, 1, nullptr), 0);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], GetResString(6301));
  }
  // No leaves the running render and the picture it draws into alone.
  EXPECT_TRUE(job->IsRunning());
  EXPECT_EQ(picture->pixels, pixels);
  EXPECT_EQ(picture->width, 64);
  {
    ScriptedPrompts prompts({ANSWER_YES});
    // releaseFrames is still 0, so only the break asked for by End can get the held loop to
    // return. After that NewPicture resizes the same Bitmap object, which is why the old pointer
    // reads 32 x 16 below.
    EXPECT_EQ(window.StartRender(document, other, 1, 1, nullptr), 1);
    EXPECT_EQ(prompts.texts.size(), 1u);
  }
  // The second render was prepared but not started, so a job that no longer runs means the first
  // one has ended.
  EXPECT_FALSE(job->IsRunning());
  EXPECT_EQ(picture->width, 32);
  EXPECT_EQ(picture->height, 16);
  job->document.FreeContents();
}

// The picture render titles the Output window with the output file's name
// (without folder and suffix, or "Output without saving"), shows it and brings
// it to the front, from the render's own thread.
TEST_F(RenderControlTest, ThePictureRenderTitlesAndRaisesTheOutputWindow) {
  StagesScope scope(Stages());
  struct Case {
    const char* path;
    std::string title;
  };
  // Only the last suffix is cut: "frame.final.tif" gives "frame.final". An empty path has no name
  // to show and takes string 6303.
  for (const Case& c : {Case{"/tmp/shots/frame.final.tif", "frame.final"}, Case{"", GetResString(6303)}}) {
    SCOPED_TRACE(c.path);
    // Needed in each pass, because the pass before left the count above 0 and the release at 1.
    framesEntered = 0;
    releaseFrames = 0;
    RenderSettings settings = *document->GetRenderSettings();
    settings.resolutionPreset = 3;
    settings.width = 32;
    settings.height = 24;
    std::snprintf(settings.picturePath, sizeof settings.picturePath, "%s", c.path);
    // Preparing and starting are separate calls here, which leaves room to spoil the window's
    // state in between.
    ASSERT_EQ(window.StartRender(document, settings, 1, 0, nullptr), 1);
    QWidget* shown = Output()->GetHwnd();
    ASSERT_NE(shown, nullptr);
    // Wrong title, minimized and hidden: each check below can then pass only if the started render
    // changed that state itself.
    Output()->SetTitle("before");
    shown->showMinimized();
    Output()->Show(false);
    RenderJob* job = GetPictureRenderJob();
    ASSERT_TRUE(job->Start(true, 0));
    while (!framesEntered.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(shown->windowTitle().toStdString(), c.title);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isMinimized());
    releaseFrames = 1;
    // The thread must be over before the document copy it renders from is emptied.
    job->Wait();
    job->document.FreeContents();
  }
}

// The Output window's Stop Rendering and Close ask 6301 while a render runs:
// No leaves render and window as they are, Yes stops the render first.
TEST_F(RenderControlTest, OutputWindowStopAndCloseAskWhileARenderRuns) {
  StagesScope scope(Stages());
  document->GetRenderSettings()->width = 64;
  document->GetRenderSettings()->height = 48;
  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  RenderJob* job = GetPictureRenderJob();
  while (!framesEntered.load()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(job->IsRunning());
  for (int32_t command : {101, command_ids::kClose}) {  // Stop Rendering, Close
    SCOPED_TRACE(command);
    // Made anew for each command, so the count of one question belongs to this command alone.
    ScriptedPrompts prompts({ANSWER_NO});
    Output()->Command(command);
    ASSERT_EQ(prompts.texts.size(), 1u);
    EXPECT_EQ(prompts.texts[0], GetResString(6301));
    EXPECT_TRUE(job->IsRunning());
    EXPECT_TRUE(Output()->IsOpen());
  }
  {
    ScriptedPrompts prompts({ANSWER_YES});
    // The frames are never released in this test, so the render can end only by being stopped.
    Output()->Command(command_ids::kClose);
    EXPECT_EQ(prompts.texts.size(), 1u);
  }
  EXPECT_FALSE(job->IsRunning());
  EXPECT_FALSE(Output()->IsOpen());
  {
    // The scripted No is there in case a question does come; the empty list shows that it was not
    // used.
    ScriptedPrompts prompts({ANSWER_NO});
    Output()->Command(101);
    EXPECT_TRUE(prompts.texts.empty());  // nothing runs, nothing to ask
  }
  job->document.FreeContents();
}

// The raytraced picture road with every stage, a program folder for the log
// and a folder for the pictures, for as long as it lives.
struct RaytracedPictures {
  // Members are built before this body runs, so the stages are registered after the scope has been
  // set up, not before it.
  RaytracedPictures() {
    RegisterConversionStages();
    RegisterPictureStage();
    RegisterOutputStages();
    InitPictureFormats();
    InstallIlluminationServices();
  }
  // Declared first and so destroyed last: both folders go while the scope still stands.
  StagesScope scope{RenderStageFunctions{.bindEditorPane = GetRenderStages().bindEditorPane.Get()}};
  testing::ProgramDirScope programDir;
  PictureTempFolder folder;
};

// The whole road a user takes: a scene in the editor, "Render to Picture
// Window", and the picture in the file the render settings name.
TEST_F(RenderControlTest, ThePictureWindowCommandRendersTheSceneIntoItsFile) {
  // Must stay alive until the file and the log have been read, since both lie in folders it owns.
  RaytracedPictures road;
  PictureTempFolder& folder = road.folder;

  SceneObject* sphere = AllocObject(OBJECT_SPHERE);
  ASSERT_NE(sphere, nullptr);
  document->InsertObject(sphere, nullptr, nullptr, 1);
  RenderSettings* settings = document->GetRenderSettings();
  // Any preset but 0 makes StartRender take the width and height below instead of the window's
  // size.
  settings->resolutionPreset = 3;
  settings->width = 32;
  settings->height = 24;
  settings->format = 0;
  settings->protocolFile = 1;
  const std::string file = folder.path + "/shot.tif";
  std::snprintf(settings->picturePath, sizeof settings->picturePath, "%s", file.c_str());

  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  RenderJob* job = GetPictureRenderJob();
  while (job->IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(job->logRecord.result, RENDER_FINISHED);
  ASSERT_TRUE(std::filesystem::exists(file));
  Bitmap saved;
  ASSERT_EQ(saved.Load(file.c_str(), 0, nullptr), 1);
  EXPECT_EQ(saved.width, 32);
  EXPECT_EQ(saved.height, 24);
  // The sphere shows in the middle of the picture, not in its corner.
  int16_t middle[3], corner[3];
  // Pixel (16, 12) is the centre of the 32 x 24 picture. The colours are compared as vectors
  // because bare arrays would compare by address and always differ.
  saved.GetRgb(16, 12, &middle[0], &middle[1], &middle[2]);
  saved.GetRgb(0, 0, &corner[0], &corner[1], &corner[2]);
  EXPECT_NE(std::vector<int16_t>(middle, middle + 3), std::vector<int16_t>(corner, corner + 3));
  EXPECT_NE(ReadFileText(road.programDir.Log()).find("Resolution: 32x24"), std::string::npos);
  job->document.FreeContents();
}

// A short series with a moving sphere: when it ends the window shows the last
// frame written, whole, with no line left of an earlier frame.
TEST_F(RenderControlTest, AfterASeriesThePictureWindowShowsTheLastFrameWhole) {
  RaytracedPictures road;
  PictureTempFolder& folder = road.folder;

  SceneObject* sphere = AllocObject(OBJECT_SPHERE);
  ASSERT_NE(sphere, nullptr);
  document->InsertObject(sphere, nullptr, nullptr, 1);
  Track* track = AllocTrack(TRACK_POSITION);
  Sequence* sequence = AllocSequence(track);
  Time at;
  sequence->SetStart(at.Set(0, 30));
  sequence->SetEnd(at.Set(5, 30));
  // Key 0 lies at time 0 with (-150, -60, 0) and key 1 at time 5 with (150, 60, 0), so the sphere
  // crosses the picture both sideways and in height.
  for (int32_t k = 0; k < 2; ++k) {
    Key* key = AllocKey(track);
    key->SetTime(at.Set(5 * k, 30));
    PSRKeyData::Of(key)->value = Vector(k ? 150.0f : -150.0f, k ? 60.0f : -60.0f, 0.0f);
    ASSERT_EQ(sequence->InsertKey(key), 1);
  }
  // Called once both keys are in the sequence, since a tangent depends on the neighbouring keys.
  sequence->SetTangents();
  ASSERT_EQ(track->InsertSequence(sequence), 1);
  sphere->InsertTrack(track, 0);

  RenderSettings* settings = document->GetRenderSettings();
  settings->resolutionPreset = 3;
  settings->width = 64;
  settings->height = 160;
  settings->format = 0;
  settings->frameRange = 0;
  // From 0 to 5, both included, makes six frames. The number goes between name and suffix with
  // four digits, so the ends of the series are walk0000.tif and walk0005.tif.
  settings->from.Set(0, 30);
  settings->to.Set(5, 30);
  std::snprintf(settings->picturePath, sizeof settings->picturePath, "%s", (folder.path + "/walk.tif").c_str());
  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  RenderJob* job = GetPictureRenderJob();
  while (job->IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // The loop above ends as soon as the thread does; one more pass handles events that were posted
  // just before that.
  QCoreApplication::processEvents();
  EXPECT_EQ(job->logRecord.result, RENDER_FINISHED);
  Bitmap first, last;
  ASSERT_EQ(first.Load((folder.path + "/walk0000.tif").c_str(), 0, nullptr), 1);
  ASSERT_EQ(last.Load((folder.path + "/walk0005.tif").c_str(), 0, nullptr), 1);
  ASSERT_EQ(last.width, 64);
  ASSERT_EQ(last.height, 160);

  OutputWindow* output = Output();
  // At zoom 4 one picture pixel covers one window pixel. The comparison below relies on it, as it
  // adds x and y to the rectangle's corner unscaled.
  ASSERT_EQ(output->GetZoom(), 4);
  const OutputRect r = OutputZoomedRect(4, 64, 160, output->Width(), output->Height());
  const QImage shown = output->GetBackingImage()->copy();
  int32_t wrong = 0, moved = 0;
  for (int32_t y = 0; y < 160; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      int16_t a[3], b[3];
      last.GetRgb(x, y, &a[0], &a[1], &a[2]);
      first.GetRgb(x, y, &b[0], &b[1], &b[2]);
      // Adds 1 for a pixel however many of its channels differ, so the sums count pixels.
      moved += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
      wrong += shown.pixel(r.x + x, r.y + y) != qRgb(a[0], a[1], a[2]);
    }
  }
  // Without this check a sphere that stood still would let a window showing an earlier frame pass
  // as the last one.
  EXPECT_GT(moved, 50) << "the frames differ";
  EXPECT_EQ(wrong, 0);
  job->document.FreeContents();
}

TEST_F(RenderControlTest, AsEditorDrawsTheEditorsViewIntoThePictureAndTheMovie) {
  ASSERT_NE(GetRenderStages().drawEditorFrame.Get(), nullptr);
  // Both editor stages are taken over from the installed ones; the output stages are registered
  // afterwards, inside the scope.
  StagesScope scope(RenderStageFunctions{.bindEditorPane = GetRenderStages().bindEditorPane.Get(),
                                         .drawEditorFrame = GetRenderStages().drawEditorFrame.Get()});
  RegisterOutputStages();
  InitPictureFormats();
  testing::ProgramDirScope programDir;
  PictureTempFolder folder;

  document->InsertObject(MakeBoxMesh("Cube", 200, 200, 200), nullptr, nullptr, 1);
  RenderSettings* settings = document->GetRenderSettings();
  settings->renderMode = 0;
  settings->resolutionPreset = 3;
  settings->width = 64;
  settings->height = 48;
  settings->format = 0;
  const std::string file = folder.path + "/editor.tif";
  std::snprintf(settings->picturePath, sizeof settings->picturePath, "%s", file.c_str());
  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  RenderJob* job = GetPictureRenderJob();
  while (job->IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(job->logRecord.result, RENDER_FINISHED);
  // Every frame of this mode carries its number, a still one too.
  Bitmap saved;
  ASSERT_EQ(saved.Load((folder.path + "/editor0000.tif").c_str(), 0, nullptr), 1);
  ASSERT_EQ(saved.width, 64);
  ASSERT_EQ(saved.height, 48);

  // The same view drawn by the editor's passes into a picture of that size.
  Bitmap expected;
  ASSERT_EQ(expected.Init(64, 48, 24), 1);
  EditorViewState* state = document->GetViewState();
  // Repeats the steps of DrawEditorFrame in the same order, except for the bone update, and
  // without a window, so that both pictures come from the same drawing.
  state->Bind(document, nullptr, &expected, const_cast<DisplaySettings*>(GetViewDisplaySettings()), nullptr, 0, 0);
  state->UpdateViews();
  state->SetPaneKinds(1, 1);
  ViewPaneSet::Of(state)->DrawStaticPass();
  // differing compares the two pictures; cubePixels counts what stands out from the corner colour,
  // because two empty pictures would match as well.
  int32_t differing = 0, cubePixels = 0;
  int16_t background[3];
  expected.GetRgb(0, 0, &background[0], &background[1], &background[2]);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      int16_t a[3], b[3];
      saved.GetRgb(x, y, &a[0], &a[1], &a[2]);
      expected.GetRgb(x, y, &b[0], &b[1], &b[2]);
      differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
      cubePixels += b[0] != background[0] || b[1] != background[1] || b[2] != background[2];
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(cubePixels, 20) << "the cube shows in the view";

  // Three frames into a movie that ffprobe reads.
  if (!HaveTool("ffprobe")) GTEST_SKIP() << "ffprobe missing";
  settings->format = 6;
  settings->frameRange = 0;
  settings->from.Set(0, 30);
  // Frames 0, 1 and 2: the 3 that ffprobe has to count below.
  settings->to.Set(2, 30);
  const std::string movie = folder.path + "/editor.avi";
  std::snprintf(settings->picturePath, sizeof settings->picturePath, "%s", movie.c_str());
  ASSERT_EQ(RenderToPictureWindow(&window), 1);
  while (job->IsRunning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(job->logRecord.result, RENDER_FINISHED);
  const std::string probe = folder.path + "/probe.txt";
  ASSERT_EQ(RunTool("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                    "stream=nb_read_frames,width,height -of csv=p=0 " + movie + " > " + probe),
            0);
  // ffprobe prints the fields in its own order, width and height before the frame count, whatever
  // order the command names them in.
  EXPECT_EQ(ReadFileText(probe), "64,48,3\n");
}

TEST_F(RenderControlTest, RendersIntoThePaneOrRegionTheUserChose) {
  StagesScope scope(Stages());
  TimeManager* timeManager = managers->GetTimeManager();
  ASSERT_NE(timeManager->Open(), nullptr);
  RenderJob* job = GetEditorRenderJob();
  EditorViewState* state = document->GetViewState();
  state->paneLayout = ViewPaneSet::kFourPanes;
  window.RedrawViews(0, 0, 0);
  const ViewDrawPane& front = Pane(0);
  const ViewDrawPane& top = Pane(2);
  // The cancelling click lies one pixel left of this pane, so there must be room for it inside the
  // window.
  ASSERT_GT(front.left, 0);
  ASSERT_GT(front.top, 0);

  // A click between the panes cancels: nothing is prepared.
  window.clickPending = 1;
  window.clickX = front.left - 1;
  window.clickY = front.top + 10;
  // A cancelled choice counts as handled: RenderPane gives -1 and the command still answers 1. The
  // region still at -1 shows that SetViewRegion was not reached.
  EXPECT_EQ(window.Command(command_ids::kRenderPictureAll), 1);
  EXPECT_EQ(job->region[0], -1);
  EXPECT_FALSE(job->IsRunning());

  // A click in the top pane renders it whole, at its own size; playback stops.
  timeManager->SetPlaying(1);
  window.clickPending = 1;
  window.clickX = top.left + 5;
  window.clickY = top.top + 5;
  EXPECT_EQ(window.Command(command_ids::kRenderPictureAll), 1);
  job->Wait();
  EXPECT_EQ(timeManager->IsPlaying(), 0);
  // The first two values are the pane's corner, the last four the rectangle to render. For a whole
  // pane the two corners are the same.
  const int32_t whole[6] = {top.left, top.top, top.left, top.top, top.right, top.bottom};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(job->region[i], whole[i]) << i;
  // Right and bottom belong to the pane, hence the + 1: edges 10 and 19 would give a width of 10.
  EXPECT_EQ(job->settings.width, top.right - top.left + 1);
  EXPECT_EQ(job->settings.height, top.bottom - top.top + 1);
  // The projection reaches the job through the bindEditorPane stage, so this also shows that the
  // picked pane was the one bound.
  EXPECT_EQ(job->viewProjection.left, top.left);
  EXPECT_EQ(job->viewProjection.bottom, top.bottom);

  // A region: the band within the pane; one of zero width or height starts nothing.
  struct Band {
    int32_t width, height;
    bool renders;
  } bands[] = {{0, 20, false}, {30, 0, false}, {30, 20, true}};
  for (const Band& b : bands) {
    // Puts the mark back before each band, so a band that starts nothing cannot be mistaken for
    // one that left an earlier region in place.
    job->SetViewRegion(-1, -1, -1, -1, -1, -1);
    window.bandX = front.left + 10;
    window.bandY = front.top + 10;
    window.bandWidth = b.width;
    window.bandHeight = b.height;
    EXPECT_EQ(window.Command(command_ids::kRenderRegion), 1);
    job->Wait();
    EXPECT_EQ(job->region[0], b.renders ? front.left : -1) << b.width << "x" << b.height;
    if (b.renders) {
      // The band starts 10 pixels inside the pane and is 30 x 20, so it ends at 10 + 30 = 40 and
      // 10 + 20 = 30.
      const int32_t want[6] = {front.left, front.top, front.left + 10, front.top + 10, front.left + 40, front.top + 30};
      for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(job->region[i], want[i]) << i;
      // The settings keep the size of the whole pane; the band limits only the region, not the
      // proportions of the view.
      EXPECT_EQ(job->settings.width, front.right - front.left + 1);
    }
  }
  timeManager->Close();
}

TEST_F(RenderControlTest, ARenderIntoTheViewSwitchesOpenGlOffUntilItsEndEvent) {
  StagesScope scope(Stages());
  // A single pane layout, so the command needs no click to choose a pane.
  document->GetViewState()->paneLayout = 0;
  window.gl = 1;
  InitEventList();
  EXPECT_EQ(window.Command(command_ids::kRenderPictureAll), 1);
  GetEditorRenderJob()->Wait();
  EXPECT_EQ(window.gl, 0);
  // StartRender stores the mode before it switches OpenGL off. Stored afterwards it would be 0,
  // and the end event would have nothing to bring back.
  EXPECT_EQ(GetApplication()->preferences.savedOpenGL, 1);
  ASSERT_TRUE(EventPending(kEditorRenderDoneEvent));
  // The test hands the pending event to the window itself; until then OpenGL stays off although
  // the render is over.
  EXPECT_EQ(window.EventHook(kEditorRenderDoneEvent, 0, 0), 1);
  EXPECT_EQ(window.gl, 1);
  // Exactly one switch off and one switch on, in that order.
  EXPECT_EQ(window.glCalls, (std::vector<std::string>{"0,0", "1,0"}));
}

}  // namespace render_control_test
}  // namespace
}  // namespace vorlan::testing
