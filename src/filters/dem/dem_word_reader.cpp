/*
 * Turns a text elevation model into a grid object in the document. LoadAsciiDem opens the file and
 * lends a DemWordReader to AsciiDemLoader, whose Load takes the name from the title block, reads
 * the counts, makes the grid and fills one column of it per profile. The reader owns the file and
 * the unfinished grid and records why a word or number failed, so Load can return at once on an
 * error and deleting the reader does the rest.
 */
#include "filters/dem/dem_word_reader.h"

#include <algorithm>
#include <cstring>

#include "filters/dem/dem_reader.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_system.h"
#include "platform/os/number_text.h"
#include "platform/os/progress_target.h"
#include "scene/documents/document.h"
#include "scene/files/file_context.h"

namespace vorlan {

namespace {

constexpr int32_t kTitleBytes = 144;
constexpr int32_t kNameLength = 31;
constexpr int32_t kSkippedHeaderWords = 34;
constexpr int32_t kSkippedProfileWords = 6;
constexpr int32_t kMaxCount = 100000;
// Elevations are stored in tenths of a unit.
constexpr float kElevationScale = 0.1f;

int32_t IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The title's first characters up to a line end, without trailing blanks and tabs.
void TitleName(const char* buffer, int32_t available, char* name) {
  // The buffer need not end in a zero, so available bounds the scan. Leading blanks are kept; a
  // title of blanks gives an empty name.
  int32_t n = 0;
  while (n < kNameLength && n < available && buffer[n] && buffer[n] != '\r' && buffer[n] != '\n') {
    name[n] = buffer[n];
    ++n;
  }
  while (n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t')) --n;
  name[n] = 0;
}

class AsciiDemLoader {
 public:
  AsciiDemLoader(DemWordReader* reader, float factor) : r_(reader), factor_(factor) {}
  FileResult Load(FileContext* context);

 private:
  int32_t Skip(int32_t words);
  int32_t ReadProfile(int32_t column);

  DemWordReader* r_;
  float factor_;
  int32_t profiles_ = 0;  // P
  int32_t elevations_ = 0;  // N
};

int32_t AsciiDemLoader::Skip(int32_t words) {
  for (int32_t i = 0; i < words; ++i) {
    if (!r_->ReadWord()) {
      // ReadWord does not set result itself, and Load returns result after a failed Skip.
      r_->result = FILE_RESULT_READ;
      return 0;
    }
  }
  return 1;
}

// One line of the grid across the profiles at x of the column number.
int32_t AsciiDemLoader::ReadProfile(int32_t column) {
  if (!Skip(kSkippedProfileWords)) return 0;
  Vector* points = r_->grid->GetPoints();
  // The half is a whole number: with 3 profiles, columns 1, 2, 3 give x = 0, 1, 2 times the
  // factor.
  const float x = float(column - profiles_ / 2) * factor_;
  for (int32_t s = 0; s < elevations_; ++s) {
    int32_t elevation = 0;
    if (!r_->ReadLong(&elevation)) return 0;
    points[int64_t(s) * profiles_ + column - 1] =
        Vector(x, float(elevation) * kElevationScale * factor_, float(s - elevations_ / 2) * factor_);
  }
  return 1;
}

FileResult AsciiDemLoader::Load(FileContext* context) {
  // Refuses a file without words and brings the first block into the buffer for TitleName. The
  // word itself is not used.
  if (!r_->ReadWord()) return FILE_RESULT_READ;
  char name[kNameLength + 1];
  // Past more than a block of leading blanks the first block is read again.
  if (r_->position > kDemBlockSize) {
    const int32_t size = std::min(kDemBlockSize, r_->length);
    if (FileSeek(r_->file, 0, 0) < 0 || FileRead(r_->file, r_->buffer, size) != size) return FILE_RESULT_READ;
  }
  TitleName(r_->buffer, std::min(r_->length, kDemBlockSize), name);
  // 144 is no multiple of the block size, so ReadWord goes on in the buffer without reading a
  // block first.
  r_->position = std::min(kTitleBytes, r_->length);
  int32_t unused = 0, row = 0, column = 0;
  if (!Skip(kSkippedHeaderWords) || !r_->ReadLong(&unused) || !r_->ReadLong(&profiles_) || !r_->ReadLong(&row) ||
      !r_->ReadLong(&column) || !r_->ReadLong(&elevations_))
    return r_->result;
  if (elevations_ < 1 || elevations_ > kMaxCount || profiles_ < 1 || profiles_ > kMaxCount)
    return FILE_RESULT_STRUCTURE;
  // The first profile's elevations need a digit and a separator each: a file
  // too short for them would end without words anyway.
  if (int64_t(elevations_) * 2 - 1 > int64_t(r_->length) - r_->position) return FILE_RESULT_READ;
  // Both counts may be 100000, and their product of 10000000000 needs 64 bits.
  const int64_t points = int64_t(elevations_) * profiles_;
  if (points > kDemMaxGridPoints || points > int64_t(r_->length) * kDemMaxPointsPerByte)
    return FILE_RESULT_STRUCTURE;
  // One line of the mesh holds the same elevation index of all profiles, which gives the index s *
  // P + column - 1 in ReadProfile. The reader owns the grid from here, so the returns below do not
  // leak it.
  r_->grid = MakeDemGridMesh(elevations_, profiles_);
  if (!r_->grid) return FILE_RESULT_MEMORY;
  r_->grid->SetName(name);
  if (column < 1 || column > profiles_ - 1) return FILE_RESULT_STRUCTURE;
  // Profiles may come in any column order, and a repeated column overwrites the earlier one. The
  // profile in column P ends the loop; what follows it in the file is not read.
  for (;;) {
    if (!ReadProfile(column)) return r_->result;
    if (column == profiles_) break;
    int32_t count = 0;
    if (!r_->ReadLong(&row) || !r_->ReadLong(&column) || !r_->ReadLong(&count)) return r_->result;
    // Must precede the next ReadProfile: column in 1 to P keeps its largest index at N * P - 1,
    // the last point.
    if (count != elevations_ || column < 1 || column > profiles_ || row < 1 || row > elevations_)
      return FILE_RESULT_STRUCTURE;
  }
  r_->grid->Update();
  context->document->InsertObject(r_->grid, nullptr, nullptr, 1);
  // The document has the grid now; the reader's destructor would otherwise delete it.
  r_->grid = nullptr;
  return r_->result;
}

}  // namespace

DemWordReader::~DemWordReader() {
  if (file) FileClose(file);
  if (grid) grid->Delete(1);
}

int32_t DemWordReader::ReadWord() {
  int32_t n = 0;
  while (position < length) {
    if (position % kDemBlockSize == 0) {
      const int32_t size = std::min(kDemBlockSize, length - position);
      if (FileRead(file, buffer, size) != size) {
        // A failed block read also drops the characters already gathered for a word.
        word[0] = 0;
        return 0;
      }
      // In 32 bits, position * 100 would overflow beyond about 21 MB.
      if (progress) progress->SetProgress(int32_t(int64_t(position) * 100 / length), 1);
    }
    const char c = buffer[position % kDemBlockSize];
    if (IsSeparator(c)) {
      ++position;
      if (n > 0) break;
      continue;
    }
    // A longer run goes on as the next word.
    if (n == kDemWordLength) break;
    word[n++] = c;
    ++position;
  }
  word[n] = 0;
  return n > 0;
}

int32_t DemWordReader::ReadLong(int32_t* out) {
  if (!ReadWord()) {
    result = FILE_RESULT_READ;
    return 0;
  }
  // Changes word in place, so 60,0 is converted as 60.0.
  for (char* c = word; *c; ++c) {
    if (*c == ',') *c = '.';
  }
  if (!TextToLong(word, out)) {
    result = FILE_RESULT_STRUCTURE;
    return 0;
  }
  return 1;
}

FileResult LoadAsciiDem(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  if (!FileExists(context->path)) return FILE_RESULT_OPEN;
  auto* reader = new DemWordReader();
  reader->file = FileOpen(context->path, FILE_READ, context->mode);
  if (!reader->file) {
    delete reader;
    return FILE_RESULT_OPEN;
  }
  reader->length = FileSize(reader->file);
  reader->progress = context->progress;
  AsciiDemLoader loader(reader, DemFactor(context));
  const FileResult result = loader.Load(context);
  // Closes the file and destroys a grid that was not inserted; the loader's pointer to the reader
  // is dead after this.
  delete reader;
  return result;
}

}  // namespace vorlan
