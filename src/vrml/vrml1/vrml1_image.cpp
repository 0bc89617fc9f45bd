// Pictures written into a VRML 1 file (SFImage): read into a picture and, when
// the user agrees, saved as TIFF files beside the loaded file.
#include <cstdio>

#include "filters/kit/bounded_strings.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/gui/system_file_requester.h"
#include "platform/os/file_system.h"
#include "platform/os/number_text.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "platform/os/res_string.h"
#include "vrml/vrml1/vrml1_reader.h"

namespace vorlan {

namespace {

constexpr int32_t kTiff24 = 24;
constexpr int32_t kSaveQuestion = 6480;
constexpr int32_t kOwnNamesQuestion = 6481;
constexpr int32_t kOverwriteQuestion = 6270;
// The save requester with the general filter list.
constexpr int32_t kSaveFilter = 5005;
// Names are tried this far for one that is free.
constexpr int32_t kMaxPictureNumber = 9999;

void PixelColor(uint32_t v, int32_t components, int32_t* r, int32_t* g, int32_t* b) {
  switch (components) {
    case 2:
      *r = *g = *b = (v >> 8) & 0xFF;
      break;
    case 3:
      *r = (v >> 16) & 0xFF, *g = (v >> 8) & 0xFF, *b = v & 0xFF;
      break;
    case 4:
      *r = (v >> 24) & 0xFF, *g = (v >> 16) & 0xFF, *b = (v >> 8) & 0xFF;
      break;
    default:
      *r = *g = *b = v & 0xFF;
      break;
  }
}

int32_t AskYesNo(int32_t id) {
  char text[kResStringSize] = {};
  LoadResString(id, text);
  for (char* c = text; *c; ++c) {
    if (*c == '|') *c = '\n';
  }
  PromptRequest request;
  request.text = text;
  request.style = PROMPT_YESNO | PROMPT_ICONQUESTION;
  return Prompt(request) == ANSWER_YES;
}

}  // namespace

// Once per load: -1 drop the pictures, 1 generated names, 2 a requester each.
int32_t Vrml1Reader::PictureAnswer() {
  if (pictureAnswer_) return pictureAnswer_;
  if (!AskYesNo(kSaveQuestion)) return pictureAnswer_ = -1;
  return pictureAnswer_ = AskYesNo(kOwnNamesQuestion) ? 2 : 1;
}

// The next texNNNN.tif beside the loaded file that does not exist yet.
bool Vrml1Reader::NextPictureName(char* name, int32_t size, char* path) {
  char folder[sizeof path_];
  char file[sizeof path_];
  SplitPath(path_, folder, file);
  while (pictureCounter_ < kMaxPictureNumber) {
    std::snprintf(name, size_t(size), "tex%04d.tif", ++pictureCounter_);
    JoinPath(path, folder, name);
    if (!FileExists(path)) return true;
  }
  return false;
}

int32_t Vrml1Reader::ReadSFImage(char* name, int32_t size) {
  name[0] = 0;
  int32_t dims[3] = {};
  for (int32_t& d : dims) {
    if (!NextToken()) return 0;
    if (kind_ != VRML1_TOKEN_NUMBER) return 1;
    TextToLong(token_, &d);
  }
  const int32_t width = dims[0], height = dims[1], components = dims[2];
  if (int64_t(width) * height * components == 0) return 1;
  bool keep = true;
  if (width < 0 || height < 0 || width > kVrml1MaxPictureSide || height > kVrml1MaxPictureSide) {
    Fail(VRML1_STATUS_SYNTAX);
    keep = false;
  }
  // No picture larger than the rest of the file can fill (two bytes a pixel).
  const int64_t pixels = keep ? int64_t(width) * height : 0;
  if (pixels > int64_t(unread_ + left_) / 2 + 1) keep = false;
  Bitmap picture;
  if (keep && picture.Init(width, height, 24) != 1) keep = false;
  for (int64_t k = 0; NextToken();) {
    if (kind_ == VRML1_TOKEN_WORD || IsChar('}')) {
      pushToken_ = 1;
      break;
    }
    if (kind_ != VRML1_TOKEN_NUMBER) {
      Fail(VRML1_STATUS_SYNTAX);
      break;
    }
    const uint32_t value = ParseInteger(token_);
    if (keep && k < pixels) {
      int32_t r, g, b;
      PixelColor(value, components, &r, &g, &b);
      picture.SetPixel(int32_t(k % width), height - 1 - int32_t(k / width), r, g, b);
    }
    ++k;
  }
  if (status_ != VRML1_STATUS_OK || !keep || mode_ == 0 || PictureAnswer() < 0)
    return status_ == VRML1_STATUS_OK;
  char path[sizeof path_];
  if (!NextPictureName(name, size, path)) {
    name[0] = 0;
    return 1;
  }
  if (pictureAnswer_ == 2) {
    char chosen[256];
    CopyStringBounded(chosen, path, int32_t(sizeof chosen));
    // The requester does not ask before a file is replaced.
    if (!SystemFileRequester(chosen, kSaveFilter, nullptr, progress_) ||
        (FileExistsExactly(chosen) && !AskYesNo(kOverwriteQuestion))) {
      name[0] = 0;
      return 1;
    }
    CopyStringBounded(path, chosen, int32_t(sizeof path));
    CopyStringBounded(name, chosen, size);
  }
  if (picture.Save(path, kTiff24, 0, FORMAT_TIFF) != 1) name[0] = 0;
  return 1;
}

}  // namespace vorlan
