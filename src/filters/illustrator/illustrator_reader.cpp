/*
 * Turns the path operators of an Illustrator text file into Hermite splines. Read sets up the
 * buffers, the file and a root object, and ReadLines then passes lines ending in a one-character
 * word to Operator, which gathers the points and tangents of one path at a time. The next "m" or
 * the end of the file makes FinishPath turn them into a spline under the root. Closed splines are
 * nested at the end and the result goes into the document. Until then the reader owns the root, so
 * an early return leaves the cleanup to the destructor. The recogniser runs the same LineReader
 * over a head in memory.
 */
#include "filters/illustrator/illustrator_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "geometry/spline/spline_eval.h"
#include "geometry/spline/spline_object.h"
#include "geometry/triangulation/contour_nesting.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/matrix.h"
#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/path.h"
#include "platform/os/progress_target.h"
#include "platform/os/res_string.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/object_matrices.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "scene/tags/tangent_tag.h"

namespace vorlan {

namespace {

constexpr int32_t kHeadTag = 7503;
constexpr int32_t kBufferTag = 7504;
constexpr int32_t kPathTag = 2353;
constexpr int32_t kClosedListTag = 4544;
constexpr int32_t kBufferSize = 8192;
constexpr int32_t kLineLength = 127;
// The longest operator has six numbers and its letter.
constexpr int32_t kMaxTokens = 7;
constexpr int32_t kPathString = 6283;  // "Path %li"
constexpr int32_t kFitWithoutCamerasAndLights = 1;
// Coordinates beyond this are clamped, so that no later product overflows.
constexpr float kCoordinateLimit = 10000000.0f;
// Curve control points lie a third along the tangent; our tangents are scaled so.
constexpr float kControlToTangent = 0.75f;
// Compared with points that are already scaled, so the distance is in scene units and not in those
// of the file.
constexpr float kSamePoint = 0.01f;

// Lines of a buffer that is refilled from the file at every 8192-byte boundary
// (the recogniser hands the whole head in at once and no file).
struct LineReader {
  // With 0 here the buffer holds the whole text and is indexed directly instead of modulo its
  // size.
  FileHandle file = 0;
  char* buffer = nullptr;
  int32_t position = 0;
  int32_t length = 0;
  ProgressTarget* progress = nullptr;
  // The line end just read, or 0 once another character or the second half of a pair has followed
  // it.
  char previousEnd = 0;
  char line[kLineLength + 1] = {};

  // 0 when a refill comes back short.
  int32_t ReadLine() {
    int32_t n = 0;
    while (position < length) {
      // Refills depend on position starting at 0 and moving one byte at a time. A file of 10000
      // bytes is read as 8192 and then 1808.
      if (file && position % kBufferSize == 0) {
        const int32_t size = std::min(kBufferSize, length - position);
        if (FileRead(file, buffer, size) != size) return 0;
        // The product is taken in 64 bits, since position * 100 would overflow 32 bits from about
        // 21 MB on.
        if (progress) progress->SetProgress(int32_t(int64_t(position) * 100 / length), 1);
      }
      const char c = buffer[file ? position % kBufferSize : position];
      ++position;
      if (c == '\r' || c == '\n') {
        // The second half of a CR LF or LF CR pair ends no empty line.
        if (n == 0 && previousEnd && previousEnd != c) {
          // In "a\r\n" the CR ends the line and the LF is dropped here. Clearing the field lets
          // the next CR or LF end a line of its own, so "\r\n\r\n" still gives one empty line.
          previousEnd = 0;
          continue;
        }
        previousEnd = c;
        break;
      }
      previousEnd = 0;
      // Past 127 characters the newest one overwrites the last place, so an operator letter at the
      // end of an overlong line survives the cut.
      if (n < kLineLength) line[n++] = c;
      else line[kLineLength - 1] = c;
    }
    // A last line without a line end arrives here too, when position reaches length.
    line[n] = 0;
    return 1;
  }
};

// The pointer last refers into this object's own token array, so a copy would still point into the
// original. Pass it by reference.
struct Tokens {
  int32_t count = 0;
  char token[kMaxTokens][kLineLength + 1] = {};
  const char* last = "";
};

// Runs between blanks and tabs; tokens beyond seven are counted, not kept, so
// that such a line matches no operator.
void SplitTokens(const char* line, Tokens* tokens) {
  tokens->count = 0;
  tokens->last = "";
  const char* p = line;
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (tokens->count < kMaxTokens) {
      char* out = tokens->token[tokens->count];
      const int32_t length = std::min(int32_t(p - start), kLineLength);
      std::memcpy(out, start, size_t(length));
      out[length] = 0;
      tokens->last = out;
    } else {
      tokens->last = "";
    }
    ++tokens->count;
  }
}

class IllustratorReader {
 public:
  IllustratorReader(FileContext* context, float factor) : context_(context), factor_(factor) {}
  ~IllustratorReader() {
    if (lines_.file) FileClose(lines_.file);
    // A root still held here was not handed to the document, because InsertRoot clears the field
    // before it does so.
    if (root_) root_->Delete(1);
    MemFreeBlock(&lines_.buffer);
    MemFreeBlock(&points_);
    MemFreeBlock(&tangents_);
  }
  IllustratorReader(const IllustratorReader&) = delete;
  IllustratorReader& operator=(const IllustratorReader&) = delete;

  FileResult Read();

 private:
  void ReadLines();
  void Operator(const Tokens& t);
  Vector Point(const char* a, const char* b) const;
  // Segments need an open path, and a path stops at 16383 points, which leaves the last array
  // element unused.
  int32_t CanAdd() const { return count_ > 0 && count_ + 1 < kIllustratorMaxPoints; }
  int32_t FinishPath();
  void NestClosedPaths();
  void InsertRoot();

  FileContext* context_;
  float factor_;
  FileResult result_ = FILE_RESULT_OK;
  LineReader lines_;
  Vector* points_ = nullptr;
  Tangent* tangents_ = nullptr;
  // Points gathered so far; 0 means that no path is open.
  int32_t count_ = 0;
  // Set by a painting operator and cleared by the next "m", so it belongs to the path being
  // gathered.
  int32_t closed_ = 0;
  int32_t pathNumber_ = 1;
  SceneObject* root_ = nullptr;
  // Null until the first "m", then the root.
  SceneObject* parent_ = nullptr;
};

FileResult IllustratorReader::Read() {
  lines_.buffer = static_cast<char*>(MemAllocBlock(kBufferSize, kBufferTag));
  points_ = static_cast<Vector*>(MemAllocBlock(kIllustratorMaxPoints * int32_t(sizeof(Vector)), kPathTag));
  tangents_ = static_cast<Tangent*>(MemAllocBlock(kIllustratorMaxPoints * int32_t(sizeof(Tangent)), kPathTag));
  // Whichever allocation failed, the destructor releases the others.
  if (!lines_.buffer || !points_ || !tangents_) return FILE_RESULT_MEMORY;
  // Regular files only: a FIFO named here would block the program.
  if (!FileExists(context_->path)) return FILE_RESULT_OPEN;
  lines_.file = FileOpen(context_->path, FILE_READ, context_->mode);
  if (!lines_.file) return FILE_RESULT_OPEN;
  lines_.length = FileSize(lines_.file);
  lines_.progress = context_->progress;

  char directory[kMaxPath], name[kMaxPath];
  SplitPath(context_->path, directory, name);
  StripSuffix(name);
  root_ = CreatePolygonObject(name, 0, 0, 0, 0);
  if (!root_) return FILE_RESULT_MEMORY;

  ReadLines();
  // No further "m" comes to finish the last path. An error found while reading is kept and not
  // replaced by a failure here.
  if (!FinishPath() && result_ == FILE_RESULT_OK) result_ = FILE_RESULT_MEMORY;
  // A root without children stays with the reader and is deleted, so a file without paths adds
  // nothing.
  if (result_ == FILE_RESULT_OK && root_->GetDown()) {
    NestClosedPaths();
    if (result_ == FILE_RESULT_OK) InsertRoot();
  }
  return result_;
}

void IllustratorReader::ReadLines() {
  int32_t inSetup = 0;
  Tokens tokens;
  while (lines_.position < lines_.length && result_ == FILE_RESULT_OK) {
    if (FileGetError(lines_.file)) {
      result_ = FILE_RESULT_READ;
      break;
    }
    if (!lines_.ReadLine()) {
      result_ = FILE_RESULT_STRUCTURE;
      break;
    }
    if (StrCompareNoCase(lines_.line, "%%BeginSetup") == 0) {
      inSetup = 1;
      continue;
    }
    if (StrCompareNoCase(lines_.line, "%%EndSetup") == 0) {
      inSetup = 0;
      continue;
    }
    // Operators inside the setup section draw nothing on the page and must not become paths.
    if (inSetup) continue;
    SplitTokens(lines_.line, &tokens);
    // A one-character last word may be an operator. Words such as "lineto" and the empty text of
    // an overfull line stop here.
    if (tokens.count > 0 && tokens.last[0] && !tokens.last[1]) Operator(tokens);
  }
}

Vector IllustratorReader::Point(const char* a, const char* b) const {
  float x = 0.0f, y = 0.0f;
  if (!TextToReal(a, &x) || !TextToReal(b, &y)) return Vector(x, y, 0.0f);
  // Scaled first, then clamped, so the limit holds for the stored value: 6000000 at factor 2 gives
  // 12000000 and is stored as 10000000.
  x = std::clamp(x * factor_, -kCoordinateLimit, kCoordinateLimit);
  y = std::clamp(y * factor_, -kCoordinateLimit, kCoordinateLimit);
  return Vector(x, y, 0.0f);
}

void IllustratorReader::Operator(const Tokens& t) {
  const char op = t.last[0];
  // For the control point 60 30 and the point 60 60 the difference is 0 -30, which makes the
  // tangent 0 -22.5.
  const auto tangentTo = [](const Vector& control, const Vector& point) {
    Vector d;
    VectorSub(d, control, point);
    return Vector(d.x * kControlToTangent, d.y * kControlToTangent, d.z * kControlToTangent);
  };
  if (t.count == 3 && op == 'm') {
    // The previous path has to be finished first, since the arrays are cleared for the new one
    // below.
    if (!FinishPath()) {
      result_ = FILE_RESULT_MEMORY;
      return;
    }
    // Line segments write no tangents, so their points rely on the zeros set here.
    std::memset(static_cast<void*>(points_), 0, sizeof(Vector) * kIllustratorMaxPoints);
    std::memset(static_cast<void*>(tangents_), 0, sizeof(Tangent) * kIllustratorMaxPoints);
    closed_ = 0;
    points_[0] = Point(t.token[0], t.token[1]);
    count_ = 1;
    parent_ = root_;
  } else if (t.count == 3 && (op == 'l' || op == 'L')) {
    if (CanAdd()) points_[count_++] = Point(t.token[0], t.token[1]);
  } else if (t.count == 7 && (op == 'c' || op == 'C')) {
    if (!CanAdd()) return;
    // The new point is stored before its left tangent is measured from it, and count_ goes up
    // last, so that count_ - 1 still means the segment's start.
    points_[count_] = Point(t.token[4], t.token[5]);
    tangents_[count_ - 1].right = tangentTo(Point(t.token[0], t.token[1]), points_[count_ - 1]);
    tangents_[count_].left = tangentTo(Point(t.token[2], t.token[3]), points_[count_]);
    ++count_;
  } else if (t.count == 5 && (op == 'v' || op == 'V')) {
    if (!CanAdd()) return;
    points_[count_] = Point(t.token[2], t.token[3]);
    // This form gives no control point for the start, whose right tangent stays zero.
    tangents_[count_].left = tangentTo(Point(t.token[0], t.token[1]), points_[count_]);
    ++count_;
  } else if (t.count == 5 && (op == 'y' || op == 'Y')) {
    if (!CanAdd()) return;
    points_[count_] = Point(t.token[2], t.token[3]);
    // This form gives no control point for the end, whose left tangent stays zero.
    tangents_[count_ - 1].right = tangentTo(Point(t.token[0], t.token[1]), points_[count_ - 1]);
    ++count_;
  } else if (t.count == 1 && std::strchr("FfBbsn", op)) {
    // The path is only marked here; the spline is made at the next "m" or at the end of the file.
    // ReadLines has ruled out an empty word, whose zero strchr would find at the end of the list.
    closed_ = 1;
  }
}

// 0 when the spline cannot be made; the path is lost then.
int32_t IllustratorReader::FinishPath() {
  int32_t n = count_;
  // Cleared at once, so the same points cannot be finished twice.
  count_ = 0;
  // A lone point is no failure: it is dropped without using up a path number.
  if (n <= 1 || !parent_) return 1;
  char name[kObjectNameLength];
  std::snprintf(name, sizeof name, GetResString(kPathString), long(pathNumber_++));
  if (closed_ && n > 2) {
    const Vector& first = points_[0];
    const Vector& last = points_[n - 1];
    if (std::fabs(first.x - last.x) <= kSamePoint && std::fabs(first.y - last.y) <= kSamePoint &&
        std::fabs(first.z - last.z) <= kSamePoint) {
      // The end point repeats the start and is dropped, but the curve arriving there still needs
      // its tangent, so the first point takes it. A square written with five points ends up with
      // four.
      tangents_[0].left = tangents_[n - 1].left;
      --n;
    }
  }
  SplineObject* spline = CreateSplineObject(name, n);
  if (!spline) return 0;
  SplineData data = spline->data;
  data.type = SPL_HERMITE;
  // Tested again because the merge may have lowered n: a line out and back has three points, keeps
  // two and stays open.
  data.closed = closed_ && n > 2;
  if (!SetSplineData(spline, data)) {
    // Not yet in the document, so nobody else would release it.
    spline->Delete(1);
    return 0;
  }
  context_->document->InsertObject(spline, parent_, static_cast<SceneObject*>(parent_->GetLastChild()), 1);
  // After the spline data, which made default tangents that the file's replace.
  std::memcpy(static_cast<void*>(spline->GetPoints()), points_, sizeof(Vector) * size_t(n));
  Tag* tangentTag = spline->GetTag(TAG_TANGENT);
  // The copy needs exactly n entries in the tag; otherwise the tag is left alone.
  if (tangentTag && tangentTag->GetCount() == n)
    std::memcpy(tangentTag->GetData(), static_cast<const void*>(tangents_), sizeof(Tangent) * size_t(n));
  spline->Update();
  return 1;
}

// Takes the closed splines out from under the root and has them put back as nested outlines. Open
// ones stay where they are.
void IllustratorReader::NestClosedPaths() {
  int32_t closed = 0;
  // A first pass counts, so that the list can be allocated at its exact size before anything is
  // unlinked.
  for (SceneObject* child = root_->GetDown(); child; child = child->GetNext()) closed += IsSplineClosed(child) != 0;
  if (closed == 0) return;
  auto* splines = static_cast<SceneObject**>(MemAllocBlock(closed * int32_t(sizeof(SceneObject*)), kClosedListTag));
  if (!splines) {
    result_ = FILE_RESULT_MEMORY;
    return;
  }
  int32_t count = 0;
  for (SceneObject* child = static_cast<SceneObject*>(root_->GetLastChild()); child;) {
    // Fetched before Unlink, which takes the child out of the sibling chain. The walk runs
    // backwards, so the list starts with the last closed path.
    SceneObject* previous = static_cast<SceneObject*>(child->GetPrev());
    if (IsSplineClosed(child)) {
      child->Unlink();
      splines[count++] = child;
    }
    child = previous;
  }
  // Read after the unlinking, so it is the last open path, or null when there is none.
  SceneObject* cursor = static_cast<SceneObject*>(root_->GetLastChild());
  if (!NestSplineContours(context_->document, splines, count, root_, &cursor)) {
    // These splines were unlinked above, so they are deleted one by one and not left to the root.
    for (int32_t i = 0; i < count; ++i) splines[i]->Delete(1);
    result_ = FILE_RESULT_MEMORY;
  }
  MemFreeBlock(&splines);
}

void IllustratorReader::InsertRoot() {
  SceneObject* root = root_;
  // From here on the destructor must not delete the root, which goes to the document.
  root_ = nullptr;
  SceneObject* only = root->GetDown();
  // Tested after the nesting, so an outline with its holes below it also counts as a single child.
  if (only && !only->GetNext()) {
    // A single outline stands for the group under the file's name.
    only->Unlink();
    only->SetName(root->GetName());
    // The outline was unlinked before this, so it outlives the group.
    root->Delete(1);
    root = only;
  }
  CenterObjectTree(root);
  TransformObjectTree(root, Matrix(), 0);
  context_->document->InsertObject(root, nullptr, nullptr, 1);
  context_->document->GetViewState()->FitView(kFitWithoutCamerasAndLights, 1);
}

}  // namespace

int32_t RecognizeIllustrator(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  if (!head || headLength <= 0) return 0;
  LineReader lines;
  // The lines have no file behind them, so they must end within the one buffer.
  lines.length = std::min(headLength, kBufferSize);
  lines.buffer = static_cast<char*>(MemAllocBlock(kBufferSize, kHeadTag));
  if (!lines.buffer) return 0;
  std::memcpy(lines.buffer, head, size_t(lines.length));
  int32_t found = 0;
  while (!found && lines.position < lines.length) {
    lines.ReadLine();
    // Ten characters are the length of the header text, so "%!PS-Adobe-3.0" is compared without
    // its version.
    lines.line[10] = 0;
    StrToUpper(lines.line);
    found = std::strcmp(lines.line, "%!PS-ADOBE") == 0;
  }
  MemFreeBlock(&lines.buffer);
  return found;
}

FileResult LoadIllustrator(FileContext* context) {
  // A caller that wants no objects gets success, and the file is not touched.
  if (!context || !context->loadObjects) return FILE_RESULT_OK;
  context->materialsAdded = 0;
  if (!context->document) return FILE_RESULT_OPEN;
  const FilterSettings* settings = ContextFilterSettings(context);
  const float factor = settings ? settings->illustrator.factor : IllustratorSettings().factor;
  FileResult result = FILE_RESULT_MEMORY;
  // The result stays at the memory error if this fails. An object built in raw memory needs its
  // destructor called by hand before the memory is freed.
  if (void* memory = MemAlloc(int32_t(sizeof(IllustratorReader)), kBufferTag)) {
    auto* reader = new (memory) IllustratorReader(context, factor);
    result = reader->Read();
    reader->~IllustratorReader();
    MemFree(memory);
  }
  // Runs after the destructor has given back the large point and tangent blocks.
  MemCompactBlocks();
  return result;
}

}  // namespace vorlan
