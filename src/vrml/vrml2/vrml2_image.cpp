// Inline pictures (SFImage): read into a picture, then saved as a TIFF file
// beside the loaded file when the user agrees.
#include <cstdio>
#include <cstring>

#include "filters/kit/bounded_strings.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/file_system.h"
#include "platform/os/path.h"
#include "platform/os/prompt.h"
#include "vrml/vrml2/vrml2_graph.h"
#include "vrml/vrml2/vrml2_parser.h"

namespace vorlan {

namespace {

constexpr int32_t kTiff24 = 24;
// Numbers are tried this far past the counter for a name that is free.
constexpr int32_t kMaxPictureNumber = 99999;

void PixelColor(uint32_t pixel, int32_t components, int32_t* r, int32_t* g, int32_t* b) {
  switch (components) {
    case 2: *r = *g = *b = (pixel >> 8) & 0xFF; break;
    case 3: *r = (pixel >> 16) & 0xFF, *g = (pixel >> 8) & 0xFF, *b = pixel & 0xFF; break;
    case 4: *r = (pixel >> 24) & 0xFF, *g = (pixel >> 16) & 0xFF, *b = (pixel >> 8) & 0xFF; break;
    default: *r = *g = *b = pixel & 0xFF; break;
  }
}

// Once per load: -1 never save, 1 automatic names, 2 a requester per picture.
int32_t TextureAnswer(Vrml2Parser* parser) {
  if (parser->textureAnswer) return parser->textureAnswer;
  PromptRequest save;
  save.text = "This VRML file contains inline textures.\nShould all textures be saved?";
  save.style = PROMPT_YESNO | PROMPT_ICONQUESTION;
  if (Prompt(save) != ANSWER_YES) return parser->textureAnswer = -1;
  PromptRequest own;
  own.text = "Do you want to assign own file names for the textures?";
  own.style = PROMPT_YESNO | PROMPT_ICONQUESTION;
  return parser->textureAnswer = Prompt(own) == ANSWER_YES ? 2 : 1;
}

// The next texNNNN.tif beside the loaded file that does not exist yet.
bool NextPicturePath(Vrml2Parser* parser, char* name, char* path) {
  char folder[kVrml2PathLength];
  char file[kVrml2PathLength];
  SplitPath(parser->Path(), folder, file);
  while (parser->pictureCounter < kMaxPictureNumber) {
    std::snprintf(name, 256, "tex%04d.tif", ++parser->pictureCounter);
    JoinPath(path, folder, name);
    if (!FileExists(path)) return true;
  }
  return false;
}

}  // namespace

int32_t Vrml2SFImage::Read(Vrml2Parser* parser) {
  int32_t width = 0, height = 0, components = 0;
  if (!parser->ReadLong(&width) || !parser->ReadLong(&height) || !parser->ReadLong(&components)) return 0;
  if (width == 0 || height == 0 || components == 0) return 1;
  if (width < 0 || height < 0 || width > kVrml2MaxPictureSide || height > kVrml2MaxPictureSide) {
    parser->Fail(VRML2_STATUS_SYNTAX);
    return 0;
  }
  // The picture is only made when it can be kept, and not for more pixels
  // than the rest of the file can hold (two bytes at least each).
  int64_t pixels = int64_t(width) * height;
  bool keep = parser->Mode() != 0 && parser->GetProgress() && pixels <= parser->BytesAhead() / 2 + 1;
  Bitmap picture;
  if (keep && picture.Init(width, height, 24) != 1) keep = false;
  int32_t value = 0;
  for (int64_t p = 0; parser->Status() == VRML2_STATUS_OK && parser->ReadLong(&value); ++p) {
    if (!keep || p >= pixels) continue;
    int32_t r, g, b;
    PixelColor(uint32_t(value), components, &r, &g, &b);
    picture.SetPixel(int32_t(p % width), height - 1 - int32_t(p / width), r, g, b);
  }
  if (parser->Status() != VRML2_STATUS_OK || !keep || TextureAnswer(parser) < 0) return 1;
  char path[kVrml2PathLength];
  if (!NextPicturePath(parser, name, path)) {
    name[0] = 0;
    return 1;
  }
  if (parser->textureAnswer == 2) {
    char chosen[256];
    CopyStringBounded(chosen, path, sizeof chosen);
    int32_t filterIndex = 0;
    if (!parser->GetProgress()->FileRequester(chosen, 0, &filterIndex)) {
      name[0] = 0;
      return 1;
    }
    CopyStringBounded(path, chosen, sizeof path);
    char folder[kVrml2PathLength];
    SplitPath(chosen, folder, name);
  }
  if (picture.Save(path, kTiff24, 0, FORMAT_TIFF) != 1) name[0] = 0;
  return 1;
}

}  // namespace vorlan
