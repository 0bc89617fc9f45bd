#pragma once
// Renders the lines of one picture with one render worker per processor, then
// runs the post effects on the first worker's context.
#include <cstdint>

namespace vorlan {

class Bitmap;
class DialogWindow;
class RenderFrame;
class RenderProgress;
class RenderWorker;
class Thread;
class ThreadPark;
struct RenderParams;
struct RenderSceneData;

// A result code: 0 finished, 1 no memory, 2 texture error, 4 multiprocessing
// failed, 6 stopped.
int32_t RenderPicture(const char* documentDirectory, RenderParams* params, DialogWindow* outputWindow,
                      Bitmap* port, RenderProgress* progress, RenderFrame* frame, Thread* breakThread);

// What RenderPicture runs on: the processor count and the maker of workers
// (null when short). Tests give their own, and a scene block of their own.
// When a picture's phases ended, in steady-clock nanoseconds, for the
// benchmarks: the first context built (preparation, node set, root grid) and
// the calling thread's grids built ahead (0 with one worker, whose queries
// build every grid).
struct PicturePhaseMarks {
  int64_t built = 0;
  int64_t ahead = 0;
};

struct PictureWorkers {
  int32_t processors = 1;
  RenderWorker* (*make)() = nullptr;
  // The system threads to run on; null: the threads kept for the process
  // for pictures without a park of their own.
  ThreadPark* park = nullptr;
  PicturePhaseMarks* marks = nullptr;
};
// The threads of pictures rendered without a park of their own (previews, a
// picture outside a render job), kept for the process: each system thread
// made cost a picture 0.2 to 0.7 ms.
ThreadPark& SharedPictureThreads();

int32_t RenderPictureOn(const PictureWorkers& workers, const char* documentDirectory, RenderParams* params,
                        DialogWindow* outputWindow, Bitmap* port, RenderProgress* progress,
                        const RenderSceneData* scene, Thread* breakThread);

// The first bands of n workers over lines y1 .. y2: each worker's first and
// last line. Every line is in one band; bands start an even number of lines
// after y1 (the field parity), their heights within 2 lines of the lines over
// n; with fewer than 2 lines a worker some bands are empty (first > last).
void SplitIntoBands(int32_t y1, int32_t y2, int32_t n, int32_t* first, int32_t* last);
// The line an idle worker starts at when it takes over the rest of a band
// whose worker is on line current and ends at last, the idle worker first
// rendering lookBack rows above it: the line after current an even number of
// lines below y1, the region's first, that leaves both the fewest rows to
// render, the later one of a tie; -1 when no split ends the band sooner than
// its worker alone would.
int32_t SplitLine(int32_t y1, int32_t current, int32_t last, int32_t lookBack);

// Makes RenderPicture the picture stage.
void RegisterPictureStage();

}  // namespace vorlan
