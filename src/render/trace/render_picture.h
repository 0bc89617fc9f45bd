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
struct RenderContext;
struct RenderParams;
struct RenderSceneData;
struct RenderStages;

// A result code: 0 finished, 1 no memory, 2 texture error, 4 multiprocessing
// failed, 6 stopped.
int32_t RenderPicture(const char* documentDirectory, RenderParams* params, DialogWindow* outputWindow,
                      Bitmap* port, RenderProgress* progress, RenderFrame* frame, Thread* breakThread);

// What RenderPicture runs on: the processor count and the maker of workers
// (null when short). Tests give their own, and a scene block of their own.
struct PictureWorkers {
  int32_t processors = 1;
  RenderWorker* (*make)() = nullptr;
};
int32_t RenderPictureOn(const PictureWorkers& workers, const char* documentDirectory, RenderParams* params,
                        DialogWindow* outputWindow, Bitmap* port, RenderProgress* progress,
                        const RenderSceneData* scene, Thread* breakThread);

// The first bands of n workers over lines y1 .. y2, whose rows have
// estimated costs (cost[i] for row y1 + i): each band's first line is y1
// plus a multiple of 4, and a band ends at the first such line at which the
// bands so far hold at least their share of the total cost. Fewer than 4 rows
// after a band go to it; the last band runs to y2 and the bands after it are
// empty (first > last).
void SplitIntoCostBands(int32_t y1, int32_t y2, int32_t n, const double* cost, int32_t* first, int32_t* last);
// A row's estimated cost: its samples, and the samples of the screen boxes of
// spheres and meshes in view that cross it (a mesh as wide as it is high;
// overlapping boxes each counted), kCoveredSampleCost times over, since every
// box a ray passes adds grid cells, tests and shading to its samples.
inline constexpr double kCoveredSampleCost = 4.0;
void EstimateRowCosts(const RenderContext& context, int32_t y1, int32_t y2, double* cost);
// The line an idle worker starts at when it takes over the rest of a band
// whose worker is on line current and ends at last, the idle worker first
// rendering lookBack rows above it: the multiple of 4 after current that
// leaves both the fewest rows to render, the later one of a tie; -1 when no
// split ends the band sooner than its worker alone would.
int32_t SplitLine(int32_t current, int32_t last, int32_t lookBack);
// The same over estimated row costs: costSum[i] is the cost of the rows from
// y1 up to row y1 + i - 1, and both parts are weighed by their rows' cost.
int32_t SplitLineByCost(int32_t current, int32_t last, int32_t lookBack, const double* costSum, int32_t y1);

// Makes RenderPicture the picture stage of the table.
void InstallPictureStage(RenderStages* stages);
// InstallPictureStage on the process-wide table.
void RegisterPictureStage();

}  // namespace vorlan
