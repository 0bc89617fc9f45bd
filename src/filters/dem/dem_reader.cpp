/*
 * Loads terrain heights as a polygon grid into the document. RecognizeDem accepts a file by its
 * magic or by its suffix; LoadDem tries the binary form with a header first and passes a file
 * without the magic on to LoadAsciiDem. For the binary form, DemHeaderReader checks the header,
 * loads the data, decodes it into 16-bit heights and builds the mesh, in that order, because each
 * stage relies on the sizes checked before it. The first failing stage ends the load, and the grid
 * enters the document only as the last step.
 */
#include "filters/dem/dem_reader.h"

#include <algorithm>
#include <cstring>

#include "filters/dem/dem_word_reader.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_system.h"
#include "platform/os/file_table.h"
#include "platform/os/memory.h"
#include "platform/os/path.h"
#include "platform/os/progress_target.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/polygon_elements.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr char kMagic[] = "Vista DEM File";
constexpr int32_t kMagicBytes = 32;
constexpr int32_t kHeaderBytes = 332;
constexpr int32_t kNameOffset = 32;
constexpr int32_t kNameBytes = 32;
constexpr int32_t kEncodingOffset = 128;
constexpr int32_t kColumnsOffset = 136;
constexpr int32_t kRowsOffset = 140;
constexpr int32_t kDataOffsetOffset = 148;
constexpr int32_t kDefaultDataOffset = 2048;
constexpr int32_t kDataTag = 7520;
constexpr int32_t kHeightTag = 7521;
constexpr int32_t kUnpackTag = 7522;
constexpr int32_t kFitWithoutCamerasAndLights = 1;
// Heights are stored in thirtieths of a unit.
constexpr float kHeightScale = 0.03333333333333333f;

uint32_t GetBE16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
// The high byte comes first: 00 00 08 00 reads as 2048.
uint32_t GetBE32(const uint8_t* p) { return GetBE16(p) << 16 | GetBE16(p + 2); }

int32_t HasMagic(const uint8_t* head, int32_t length) {
  // sizeof counts the closing zero, so 15 bytes must match and a longer word after the text is
  // refused.
  return length >= int32_t(sizeof kMagic) && std::memcmp(head, kMagic, sizeof kMagic) == 0;
}

int32_t ReadLong(const uint8_t* header, int32_t offset) { return int32_t(GetBE32(header + offset)); }

// Unpacks one row's packed bytes from data[*at] on until at least m of them are
// consumed: 0 when a run lies beyond the data or beyond the buffer.
int32_t UnpackRow(const uint8_t* data, int64_t size, int64_t* at, int32_t m, uint8_t* out, int64_t room) {
  // m counts packed bytes, not unpacked ones. The end is tested between runs only, so the last run
  // may go past it, but not past the data.
  const int64_t end = *at + m;
  int64_t filled = 0;
  while (*at < end) {
    if (*at >= size) return 0;
    // The signed byte picks the run: 2 copies the next three bytes, while 0xFE (-2) repeats the
    // next byte three times.
    const int32_t t = int8_t(data[(*at)++]);
    // -128 is a filler without data; taken as a run it would swallow a byte and repeat it 129
    // times.
    if (t == -128) continue;
    if (t >= 0) {
      const int64_t run = t + 1;
      // Both limits are tested before the copy, so a damaged run writes nothing.
      if (*at + run > size || filled + run > room) return 0;
      std::memcpy(out + filled, data + *at, size_t(run));
      *at += run;
      filled += run;
    } else {
      const int64_t run = 1 - t;
      if (*at >= size || filled + run > room) return 0;
      std::memset(out + filled, data[(*at)++], size_t(run));
      filled += run;
    }
  }
  return 1;
}

// The first height, then a signed step per column or 0x80 and a whole height.
// A row takes at most 3 x columns - 1 bytes, which the buffer holds.
void DecodeDeltaRow(const uint8_t* in, int32_t columns, int16_t* heights) {
  // The bytes 01 00 05 80 02 00 give the heights 256, 261 and 512: a whole height, a step of 5,
  // then the marker with a new whole height.
  int16_t height = int16_t(GetBE16(in));
  heights[0] = height;
  int64_t at = 2;
  for (int32_t i = 1; i < columns; ++i) {
    const int32_t d = int8_t(in[at++]);
    if (d == -128) {
      height = int16_t(GetBE16(in + at));
      at += 2;
    } else {
      // The sum is cut back to 16 bits, so a step of 1 from 32767 leads to -32768.
      height = int16_t(height + d);
    }
    heights[i] = height;
  }
}

// Owns the blocks of one load, so each early return of the reader releases what it had allocated.
struct DemBuffers {
  uint8_t* data = nullptr;
  int16_t* heights = nullptr;
  uint8_t* unpacked = nullptr;
  ~DemBuffers() {
    MemFreeBlock(&data);
    MemFreeBlock(&heights);
    MemFreeBlock(&unpacked);
  }
};

void* AllocBlock64(int64_t size, int32_t tag) {
  // The size is tested while it still has 64 bits; narrowed first, a huge one could look small.
  // Callers report the null as a memory error.
  if (size <= 0 || size >= kMaxBlockSize) return nullptr;
  return MemAllocBlock(int32_t(size), tag);
}

// Serves one load of one file. It owns the open file and the buffers, which is why it cannot be
// copied.
class DemHeaderReader {
 public:
  explicit DemHeaderReader(FileContext* context, float factor) : context_(context), factor_(factor) {}
  ~DemHeaderReader() {
    if (file_) FileClose(file_);
  }
  DemHeaderReader(const DemHeaderReader&) = delete;
  DemHeaderReader& operator=(const DemHeaderReader&) = delete;

  // 1 with *isHeaderForm 0 when the file is of the text form.
  FileResult Read(int32_t* isHeaderForm);

 private:
  FileResult ReadHeader();
  FileResult ReadData();
  FileResult FillHeights();
  FileResult MakeGrid();

  FileContext* context_;
  float factor_;
  FileHandle file_ = 0;
  // Kept whole from the first byte of the file, so the offset constants index it directly.
  uint8_t header_[kHeaderBytes] = {};
  int32_t columns_ = 0;
  int32_t rows_ = 0;
  // Bytes from the start of the data to the end of the file.
  int64_t dataSize_ = 0;
  DemBuffers buffers_;
};

FileResult DemHeaderReader::Read(int32_t* isHeaderForm) {
  *isHeaderForm = 0;
  if (!FileExists(context_->path)) return FILE_RESULT_OPEN;
  file_ = FileOpen(context_->path, FILE_READ, context_->mode);
  if (!file_) return FILE_RESULT_OPEN;
  // A file too short for the magic is no error: it counts as the text form, and the flag stays 0
  // for the caller.
  if (FileRead(file_, header_, kMagicBytes) != kMagicBytes || !HasMagic(header_, kMagicBytes)) return FILE_RESULT_OK;
  *isHeaderForm = 1;
  FileResult result = ReadHeader();
  if (result == FILE_RESULT_OK) result = ReadData();
  if (file_) {
    FileClose(file_);
    // Cleared so that the destructor does not close the file a second time.
    file_ = 0;
  }
  if (result == FILE_RESULT_OK) result = FillHeights();
  // The raw and unpacked bytes go before the mesh is made, to keep the memory peak down; MakeGrid
  // still needs the heights.
  MemFreeBlock(&buffers_.data);
  MemFreeBlock(&buffers_.unpacked);
  if (result == FILE_RESULT_OK) result = MakeGrid();
  return result;
}

FileResult DemHeaderReader::ReadHeader() {
  const int32_t rest = kHeaderBytes - kMagicBytes;
  // The magic is already in the buffer, so the read goes on behind it with the other 300 bytes.
  if (FileRead(file_, header_ + kMagicBytes, rest) != rest) return FILE_RESULT_STRUCTURE;
  columns_ = ReadLong(header_, kColumnsOffset);
  rows_ = ReadLong(header_, kRowsOffset);
  // Multiplied in 64 bits: 65536 x 65536 would come out as 0 in 32 bits and pass the limit.
  if (columns_ < 1 || rows_ < 1 || int64_t(columns_) * rows_ > kDemMaxGridPoints) return FILE_RESULT_STRUCTURE;
  return FILE_RESULT_OK;
}

FileResult DemHeaderReader::ReadData() {
  int32_t offset = ReadLong(header_, kDataOffsetOffset);
  // A header without an offset means data from byte 2048 on.
  if (offset == 0) offset = kDefaultDataOffset;
  const int32_t length = FileSize(file_);
  if (offset < 0 || offset > length || FileSeek(file_, offset, 0) < 0) return FILE_RESULT_MEMORY;
  dataSize_ = length - offset;
  const int64_t points = int64_t(columns_) * rows_;
  const bool packed = ReadLong(header_, kEncodingOffset) != 0;
  // Before anything is allocated: the data must come near filling the grid.
  if (!packed && dataSize_ < points * 2) return FILE_RESULT_STRUCTURE;
  // Each packed row needs at least its two-byte length, so 100 rows take 200 bytes or more. The
  // second test stops a tiny file from asking for a huge grid.
  if (packed && (dataSize_ < int64_t(rows_) * 2 || points > dataSize_ * kDemMaxPointsPerByte))
    return FILE_RESULT_STRUCTURE;
  buffers_.data = static_cast<uint8_t*>(AllocBlock64(std::max<int64_t>(dataSize_, 1), kDataTag));
  buffers_.heights = static_cast<int16_t*>(AllocBlock64(points * 2, kHeightTag));
  // Three bytes per column cover the longest coding, a marker and a whole height.
  buffers_.unpacked = static_cast<uint8_t*>(AllocBlock64(int64_t(columns_) * 3, kUnpackTag));
  if (!buffers_.data || !buffers_.heights || !buffers_.unpacked) return FILE_RESULT_MEMORY;
  if (dataSize_ > 0 && FileRead(file_, buffers_.data, int32_t(dataSize_)) != dataSize_) return FILE_RESULT_MEMORY;
  return FILE_RESULT_OK;
}

FileResult DemHeaderReader::FillHeights() {
  const uint8_t* data = buffers_.data;
  int16_t* heights = buffers_.heights;
  if (ReadLong(header_, kEncodingOffset) == 0) {
    // ReadData has checked that two bytes per point are there, so the index stays within the data.
    for (int64_t i = 0, n = int64_t(columns_) * rows_; i < n; ++i) heights[i] = int16_t(GetBE16(data + 2 * i));
    return FILE_RESULT_OK;
  }
  const int64_t room = int64_t(columns_) * 3;
  int64_t at = 0;
  for (int32_t r = 0; r < rows_; ++r) {
    if (at + 2 > dataSize_) return FILE_RESULT_STRUCTURE;
    // Each packed row starts with its length in bytes, which does not count these two.
    const int32_t m = GetBE16(data + at);
    at += 2;
    if (m > room) return FILE_RESULT_STRUCTURE;
    if (!UnpackRow(data, dataSize_, &at, m, buffers_.unpacked, room)) return FILE_RESULT_STRUCTURE;
    DecodeDeltaRow(buffers_.unpacked, columns_, heights + int64_t(r) * columns_);
    // Decoding fills the first half of the bar: row 99 of 100 gives 9900 / 200 = 49. MakeGrid sets
    // it to 100.
    if (context_->progress) context_->progress->SetProgress(int32_t(int64_t(r) * 100 / (2 * int64_t(rows_))), 1);
  }
  return FILE_RESULT_OK;
}

FileResult DemHeaderReader::MakeGrid() {
  // The extra byte stays zero and ends a name that fills its whole field.
  char name[kNameBytes + 1] = {};
  std::memcpy(name, header_ + kNameOffset, kNameBytes);
  // Cuts the padding, so a name of spaces alone becomes empty and the file's name takes its place.
  for (int32_t n = int32_t(std::strlen(name)); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = 0;
  char directory[kMaxPath], fileName[kMaxPath];
  if (!name[0]) {
    SplitPath(context_->path, directory, fileName);
    StripSuffix(fileName);
  }
  PolygonObject* grid = MakeDemGridMesh(columns_, rows_);
  if (!grid) return FILE_RESULT_MEMORY;
  Vector* points = grid->GetPoints();
  const float f = factor_;
  for (int32_t i = 0; i < columns_; ++i) {
    for (int32_t k = 0; k < rows_; ++k) {
      const float height = buffers_.heights[int64_t(k) * columns_ + i];
      // Heights lie row by row but points column by column, hence the two index forms. Halving the
      // counts centres the grid: with 5 columns, 3 rows and factor 1, the first height gets x = -2
      // and z = 1, and a stored 300 becomes y = 10.
      points[int64_t(i) * rows_ + k] =
          Vector(float(i - columns_ / 2) * f, height * kHeightScale * f, float(rows_ / 2 - k) * f);
    }
  }
  MemFreeBlock(&buffers_.heights);
  grid->SetName(name[0] ? name : fileName);
  grid->Update();
  context_->document->InsertObject(grid, nullptr, nullptr, 1);
  if (context_->progress) context_->progress->SetProgress(100, 1);
  // Fitted after the insertion, so that the new grid counts in the view.
  context_->document->GetViewState()->FitView(kFitWithoutCamerasAndLights, 1);
  return FILE_RESULT_OK;
}

// Zero, tab, line feed, form feed and carriage return do not count, as text files may hold them.
int32_t IsControlByte(uint8_t c) { return (c >= 1 && c <= 8) || c == 11 || (c >= 14 && c <= 31); }

}  // namespace

float DemFactor(const FileContext* context) {
  const FilterSettings* settings = ContextFilterSettings(context);
  // Without settings in the context, the default of a fresh DemSettings applies.
  return settings ? settings->dem.factor : DemSettings().factor;
}

int32_t RecognizeDem(const char* path, const uint8_t* head, int32_t headLength, int32_t) {
  // The magic is enough by itself, whatever the file is called.
  if (head && HasMagic(head, std::min(headLength, kMagicBytes))) return 1;
  if (!path) return 0;
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  // A dot before the last slash belongs to a folder, so "a.dem/terrain" is refused.
  if (!dot || (slash && dot < slash) || StrCompareNoCase(dot + 1, "dem") != 0) return 0;
  // With no head given, the suffix alone decides.
  for (int32_t i = 0; head && i < headLength; ++i) {
    if (IsControlByte(head[i])) return 0;
  }
  return 1;
}

FileResult LoadDem(FileContext* context) {
  if (!context || !context->loadObjects) return FILE_RESULT_OK;
  context->materialsAdded = 1;
  if (!context->document) return FILE_RESULT_OPEN;
  int32_t isHeaderForm = 0;
  FileResult result = FILE_RESULT_OK;
  {
    // The inner block ends the reader here, which closes the file and frees its buffers before the
    // text form opens the same path and the blocks are compacted.
    DemHeaderReader reader(context, DemFactor(context));
    result = reader.Read(&isHeaderForm);
  }
  if (result == FILE_RESULT_OK && !isHeaderForm) result = LoadAsciiDem(context);
  MemCompactBlocks();
  return result;
}

// Makes only the topology, a columns of b points each; the caller places the points. Null means a
// size out of range or a failed allocation.
PolygonObject* MakeDemGridMesh(int32_t a, int32_t b) {
  if (a < 1 || b < 1 || int64_t(a) * b > kDemMaxGridPoints) return nullptr;
  // The counts must match what the loops below write: 4 x 3 points give 8 + 9 = 17 edges and 6
  // quadrangles.
  const int64_t edges = int64_t(a) * (b - 1) + int64_t(b) * (a - 1);
  const int64_t quadrangles = int64_t(a - 1) * (b - 1);
  PolygonObject* grid = CreatePolygonObject("D", a * b, int32_t(edges), 0, int32_t(quadrangles));
  if (!grid) return nullptr;
  Edge* edge = grid->GetEdges();
  // First the edges along each column, then those between neighbouring columns.
  for (int32_t j = 0; j + 1 < b; ++j) {
    for (int32_t i = 0; i < a; ++i) *edge++ = Edge{i * b + j, i * b + j + 1};
  }
  for (int32_t i = 0; i + 1 < a; ++i) {
    for (int32_t j = 0; j < b; ++j) *edge++ = Edge{i * b + j, (i + 1) * b + j};
  }
  Quadrangle* quadrangle = grid->GetQuadrangles();
  for (int32_t i = 0; i + 1 < a; ++i) {
    for (int32_t j = 0; j + 1 < b; ++j) {
      // Point j of column i. With b = 3, i = 1 and j = 0 this is 3, and the quadrangle runs round
      // 3, 6, 7, 4.
      const int32_t p = i * b + j;
      *quadrangle++ = Quadrangle{p, p + b, p + b + 1, p + 1};
    }
  }
  if (!grid->SetSmoothing(1, 0.0f)) {
    // The grid belongs to nobody yet, so it must be deleted here when smoothing fails.
    grid->Delete(1);
    return nullptr;
  }
  return grid;
}

}  // namespace vorlan
