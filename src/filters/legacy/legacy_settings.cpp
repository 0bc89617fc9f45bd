// The chunks beside the object tree: materials (MAT4), the editor view and the
// default camera (UMG4), the render settings and the frame rate (REN5).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "filters/legacy/legacy_document_reader.h"
#include "materials/standard_material.h"
#include "platform/bitmaps/bitmap.h"
#include "platform/os/path.h"
#include "platform/os/platform_text.h"
#include "platform/os/text.h"
#include "platform/pictures/jpeg_memory.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/material.h"
#include "scene/scene_object.h"
#include "scene/settings/render_settings.h"

namespace vorlan {

namespace {

int64_t numberingWork = 0;

constexpr int32_t kStandardMaterial = 5703;
constexpr int32_t kEndMaterial = 65;
constexpr int32_t kPreviewTag = 63;
constexpr int32_t kNameTag = 64;
constexpr int32_t kViewBytes = 48;

void Fail(LegacyReadState* state, FileResult code) {
  if (state->result == FILE_RESULT_OK) state->result = code;
}

// Channels by the tag ranges that address them, in tag order.
constexpr int32_t kColorTags[] = {CHANNEL_COLOR,       CHANNEL_LUMINANCE, CHANNEL_TRANSPARENCY,
                                  CHANNEL_REFLECTION,  CHANNEL_ENVIRONMENT, CHANNEL_FOG,
                                  CHANNEL_GENLOCK,     CHANNEL_HIGHLIGHT_COLOR};  // 11..18
constexpr int32_t kBrightnessTags[] = {CHANNEL_COLOR,      CHANNEL_LUMINANCE,   CHANNEL_TRANSPARENCY,
                                       CHANNEL_REFLECTION, CHANNEL_ENVIRONMENT, CHANNEL_FOG,
                                       CHANNEL_HIGHLIGHT_COLOR};  // 19..25
constexpr int32_t kStrengthTags[] = {CHANNEL_COLOR,      CHANNEL_LUMINANCE,   CHANNEL_TRANSPARENCY,
                                     CHANNEL_REFLECTION, CHANNEL_ENVIRONMENT, CHANNEL_HIGHLIGHT_COLOR};  // 26..31
constexpr int32_t kTextureTags[] = {CHANNEL_COLOR,       CHANNEL_LUMINANCE, CHANNEL_TRANSPARENCY,
                                    CHANNEL_REFLECTION,  CHANNEL_ENVIRONMENT, CHANNEL_BUMP,
                                    CHANNEL_HIGHLIGHT_COLOR};  // 39..45 and 46..52; 72, 73 Genlock

// Bytes that a tag carrying numbers takes whatever its length says; 0 for the
// tags whose length counts.
int32_t NumberBytes(int32_t tag) {
  if (tag >= 1 && tag <= 10) return 1;
  if (tag >= 11 && tag <= 18) return 12;
  if (tag >= 19 && tag <= 31) return 4;
  if ((tag >= 46 && tag <= 52) || tag == 73) return 1;
  if (tag >= 53 && tag <= 58) return 4;
  if (tag == 59 || tag == 60) return 1;
  if (tag == 61) return 4;
  if (tag >= 66 && tag <= 70) return 12;
  return 0;
}

bool IsTextureNameTag(int32_t tag) {
  return (tag >= 39 && tag <= 45) || tag == 72;
}

// A stored path keeps only its file name, converted from the file's platform.
void KeepFileName(const LegacyReadState* state, char* path) {
  FileNameFromPlatform(state->platform, path);
  char directory[kMaxPath], name[kMaxPath];
  SplitPath(path, directory, name);
  StrCopyBounded(path, name, kLegacyTextureNameBytes);
}

bool ReadColor(LegacyBytes* in, Vector* color) {
  return in->Real(&color->x) && in->Real(&color->y) && in->Real(&color->z);
}

void ApplyNumbers(StandardMaterial* m, int32_t tag, LegacyBytes* in) {
  int32_t value = 0;
  float real = 0.0f;
  if (tag >= 1 && tag <= 10) {
    if (in->Byte(&value)) m->used[tag - 1] = value != 0;
  } else if (tag >= 11 && tag <= 18) {
    ReadColor(in, &m->channels[kColorTags[tag - 11]]->col);
  } else if (tag >= 19 && tag <= 25) {
    in->Real(&m->channels[kBrightnessTags[tag - 19]]->col_s);
  } else if (tag >= 26 && tag <= 31) {
    in->Real(&m->channels[kStrengthTags[tag - 26]]->tex_s);
  } else if ((tag >= 46 && tag <= 52) || tag == 73) {
    // Filter modes above the table act as none.
    if (in->Byte(&value)) m->channels[tag == 73 ? CHANNEL_GENLOCK : kTextureTags[tag - 46]]->inter = value;
  } else if (tag >= 66 && tag <= 70) {
    ReadColor(in, &m->channels[tag - 66]->meanColor);
  } else if (tag == 59 || tag == 60) {
    if (in->Byte(&value)) (tag == 59 ? m->transparency.fresnel : m->oldReceiveFlag) = value != 0;
  } else if (tag == 61) {
    if (in->Long(&value)) m->highlight.shader = value != 0;
  } else if (in->Real(&real)) {
    switch (tag) {
      case 53: m->highlight.width = real; break;
      case 54: m->highlight.height = real; break;
      // The channel's own limits.
      case 55: m->transparency.n = std::isfinite(real) ? std::clamp(real, 0.25f, 4.0f) : m->transparency.n; break;
      case 56: m->bumpChannel.bump = real; break;
      case 57: m->fog.distance = real; break;
      case 58: m->genlock.delta = Vector(real, real, real); break;
      default: break;
    }
  }
}

// Characters of a sub-record: at most capacity - 1 kept, the rest passed over.
bool ReadCharacters(LegacyReadState* state, int32_t length, char* out, int32_t capacity) {
  LegacyBytes in;
  if (!ReadLegacyBlock(state, length, &in)) return false;
  const int32_t kept = std::min(length, capacity - 1);
  std::memcpy(out, in.data, size_t(kept));
  out[kept] = 0;
  return true;
}

// One sub-record; answers its tag, or -1 on an error.
int32_t ReadMaterialRecord(LegacyReadState* state, StandardMaterial* m, bool* previewRead) {
  LegacyBytes in;
  int32_t tag = 0, length = 0;
  if (!ReadLegacyBlock(state, 4, &in) || !in.Word(&tag) || !in.Word(&length)) return -1;
  length = int16_t(uint16_t(length));
  // A negative length would move backwards for ever.
  if (length < 0) {
    Fail(state, FILE_RESULT_STRUCTURE);
    return -1;
  }
  if (const int32_t bytes = NumberBytes(tag)) {
    if (!ReadLegacyBlock(state, bytes, &in)) return -1;
    ApplyNumbers(m, tag, &in);
  } else if (IsTextureNameTag(tag)) {
    MaterialChannel* channel = m->channels[tag == 72 ? CHANNEL_GENLOCK : kTextureTags[tag - 39]];
    char name[kLegacyTextureNameBytes];
    if (!ReadCharacters(state, length, name, kLegacyTextureNameBytes)) return -1;
    KeepFileName(state, name);
    StrCopyBounded(channel->tex, name, kTextureNameLength);
  } else if (tag == kNameTag) {
    char name[kLegacyNameBytes];
    if (!ReadCharacters(state, length, name, kLegacyNameBytes)) return -1;
    TextFromPlatform(state->platform, name);
    m->SetName(name);
  } else if (tag == kPreviewTag) {
    if (ReadLegacyPreviewPicture(state, m, length)) *previewRead = true;
  } else if (!ReadLegacyBlock(state, length, &in)) {
    return -1;
  }
  return state->result == FILE_RESULT_OK ? tag : -1;
}

// Steps 2-4 of a material: made, numbered, read and inserted first. Answers
// whether another material follows.
bool ReadOneMaterial(LegacyReadState* state, int32_t index, bool* previewRead) {
  ReportLegacyProgress(state->progress, FileTell(state->file), state->fileSize);
  Material* material = AllocMaterial(kStandardMaterial);
  if (!material || material->GetType() != kStandardMaterial) {
    if (material) material->Delete(1);
    Fail(state, FILE_RESULT_MEMORY);
    return false;
  }
  auto* standard = static_cast<StandardMaterial*>(material);
  standard->fileIndex = index;
  int32_t tag = -1;
  do {
    tag = ReadMaterialRecord(state, standard, previewRead);
  } while (tag > 0 && tag != kEndMaterial);
  state->document->InsertMaterial(standard, nullptr, 0);
  try {
    state->numbered.push_back(standard);
  } catch (const std::bad_alloc&) {
    state->numberedOnly = false;
  }
  return tag == kEndMaterial && state->result == FILE_RESULT_OK;
}

// A value of a settings page's list, else the field keeps what it had.
void SetWithin(int32_t* field, int32_t value, int32_t low, int32_t high) {
  if (value >= low && value <= high) *field = value;
}

int32_t MapResolutionPreset(int32_t old) {
  switch (old) {
    case 7: return 9;
    case 8: return 11;
    case 9: return 12;
    case 10: return 13;
    case 11: return 17;
    default: return old;
  }
}

int32_t MapOversampling(int32_t old) {
  switch (old) {
    case 2: return 0;
    case 3: return 1;
    case 4:
    case 5: return 2;
    case 6:
    case 7: return 3;
    case 8: return 4;
    default: return -1;
  }
}

// The ranges of the settings pages' lists.
constexpr int32_t kLastRenderMode = 3;
constexpr int32_t kLastResolutionPreset = 20;
constexpr int32_t kLastMode = 2;  // shadow, reflection, transparency, frame range, field, depth channel
constexpr int32_t kLastAntialiasing = 6;
constexpr int32_t kLastFormat = 8;
constexpr int32_t kLastColours = 4;
constexpr int32_t kLastFilter = 3;
constexpr int32_t kLastVrType = 4;
constexpr int32_t kMaxVrSteps = 10000;
constexpr int32_t kManualPreset = 1;

struct RenderLongs {
  int32_t mode = -1, preset = -1, width = 0, height = 0;
};

// Fields 1 to 11 with the checks of the old render mode.
void ReadRenderHead(LegacyBytes* in, RenderSettings* s) {
  RenderLongs v{-1, -1, s->width, s->height};
  in->Long(&v.mode) && in->Long(&v.preset) && in->Long(&v.width) && in->Long(&v.height);
  if (v.mode >= 0) s->renderMode = v.mode;  // above 3 is limited below
  SetWithin(&s->resolutionPreset, MapResolutionPreset(v.preset), 0, kLastResolutionPreset);
  s->width = v.width;
  s->height = v.height;
  s->filmAspectX = AspectOf(v.width, v.height);
  s->filmAspectY = 1.0f;
  if (v.height <= 0 || std::fabs(s->filmAspectX - 4.0f / 3.0f) > 0.001f) s->resolutionPreset = kManualPreset;
  s->filmFormat = 0;
  int32_t frameRange = -1, ignored = 0, shadow = -1, reflection = -1, transparency = -1;
  in->Long(&frameRange) && in->Long(&s->frameRate) && in->Long(&ignored) && in->Long(&shadow) &&
      in->Long(&s->shadowDepth) && in->Long(&reflection) && in->Long(&transparency);
  SetWithin(&s->frameRange, frameRange, 0, kLastMode);
  SetWithin(&s->shadow, shadow, 0, kLastMode);
  SetWithin(&s->reflection, reflection, 0, kLastMode);
  SetWithin(&s->transparency, transparency, 0, kLastMode);
  if (s->renderMode > kLastRenderMode) {
    s->renderMode = kLastRenderMode;
  } else {
    for (int32_t* mode : {&s->shadow, &s->reflection, &s->transparency}) *mode = std::min(*mode, 1);
  }
}

void ReadRenderPath(LegacyReadState* state, LegacyBytes* in, char* path) {
  char name[kLegacyTextureNameBytes];
  if (!ReadLegacyString(state, in, name, kLegacyTextureNameBytes, true) && !name[0]) return;
  KeepFileName(state, name);
  StrCopyBounded(path, name, kRenderPathLength);
}

// Fields 12 to 40.
void ReadRenderBody(LegacyReadState* state, LegacyBytes* in, RenderSettings* s) {
  int32_t v[18];
  std::fill(v, v + 18, -1);
  // ray depth, unused, antialiasing, oversampling, field, format, colours, filter,
  // alpha, depth, textures, ignored, lens effects, auto light, dof, ignored, no
  // light, active object only
  int32_t read = 0;
  while (read < 18 && in->Long(&v[read])) ++read;
  if (read > 0) s->rayDepth = v[0];
  if (read > 1) s->unused = v[1];
  SetWithin(&s->antialiasing, v[2], 0, kLastAntialiasing);
  SetWithin(&s->oversampling, MapOversampling(v[3]), 0, 5);
  // The old field order is odd first.
  SetWithin(&s->fieldRendering, v[4] == 1 ? 2 : v[4] == 2 ? 1 : v[4], 0, kLastMode);
  SetWithin(&s->format, v[5], 0, kLastFormat);
  SetWithin(&s->colours, v[6], 0, kLastColours);
  SetWithin(&s->filter, v[7], 0, kLastFilter);
  if (read > 8) s->alphaChannel = v[8] != 0;
  SetWithin(&s->depthChannel, v[9], 0, kLastMode);
  const int32_t flagIndex[] = {10, 12, 13, 14, 16, 17};
  int32_t* flags[] = {&s->textures, &s->lensEffects, &s->autoLight, &s->depthOfField, &s->noLight,
                      &s->activeObjectOnly};
  for (int32_t i = 0; i < 6; ++i) {
    if (read > flagIndex[i]) *flags[i] = v[flagIndex[i]];
  }
  float ignored = 0.0f, fraction[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  in->Real(&ignored) && in->Real(&ignored) && in->Real(&s->filterStrength) && in->Real(&s->threshold);
  if (in->Reals(fraction, 4)) {
    s->from.Set(fraction[0], fraction[1]);
    s->to.Set(fraction[2], fraction[3]);
  }
  ReadRenderPath(state, in, s->picturePath);
  ReadRenderPath(state, in, s->externalPath);
  // An external program of another platform cannot run here.
  if (state->platform != GetPlatformKind()) s->externalPath[0] = 0;
  int32_t fps = 0;
  if (in->Long(&fps)) state->document->SetFps(fps);
}

void ReadVrBlock(LegacyBytes* in, RenderSettings* s) {
  int32_t active = 0, type = -1, horizontal = 0, vertical = 0;
  if (!in->Long(&active) || !in->Long(&type)) return;
  // The old types count from 0; the range is checked before the shift, which
  // the largest long would not survive.
  if (!active) {
    s->panorama = 0;
  } else if (type >= -1 && type < kLastVrType) {
    s->panorama = type + 1;
  }
  if (in->Long(&horizontal)) SetWithin(&s->horizontalSteps, horizontal, 1, kMaxVrSteps);
  if (in->Long(&vertical)) SetWithin(&s->verticalSteps, vertical, 1, kMaxVrSteps);
  in->Real(&s->horizontalFrom) && in->Real(&s->horizontalTo) && in->Real(&s->verticalFrom) &&
      in->Real(&s->verticalTo);
}

}  // namespace

float AspectOf(int32_t width, int32_t height) {
  return height > 0 ? float(width) / float(height) : 0.0f;
}

Material* FindLegacyMaterial(LegacyReadState* state, int32_t index) {
  if (index == -1) return nullptr;
  // Every texture tag asks: a walk over the materials for each would grow
  // with objects times materials.
  const uint64_t changes = state->document->GetMaterialList()->GetChangeCount();
  if (!state->materialsIndexed || state->materialsIndexedAt != changes) {
    try {
      state->materialsByIndex.clear();
      // While only the latest chunk's materials carry numbers, they alone are
      // indexed: chunks of materials and objects in turn would otherwise walk
      // every material read so far once per turn.
      if (state->numberedOnly && state->numberedAt == changes) {
        for (Material* m : state->numbered) state->materialsByIndex.emplace(m->fileIndex, m);
        numberingWork += int64_t(state->numbered.size());
      } else {
        for (Material* m = state->document->GetFirstMaterial(); m; m = m->GetNext(), ++numberingWork) {
          if (m->fileIndex != -1 && !state->earlierMaterials.count(m)) state->materialsByIndex.emplace(m->fileIndex, m);
        }
      }
      state->materialsIndexed = true;
      state->materialsIndexedAt = changes;
    } catch (const std::bad_alloc&) {
      state->materialsIndexed = false;
      for (Material* m = state->document->GetFirstMaterial(); m; m = m->GetNext()) {
        if (m->fileIndex == index && !state->earlierMaterials.count(m)) return m;
      }
      return nullptr;
    }
  }
  auto found = state->materialsByIndex.find(index);
  return found == state->materialsByIndex.end() ? nullptr : found->second;
}

int32_t ReadLegacyPreviewPicture(LegacyReadState* state, Material* material, int32_t length) {
  LegacyBytes in;
  if (!ReadLegacyBlock(state, length, &in)) return 0;
  Bitmap* picture = LoadJpegBitmap(in.data, in.size);
  Bitmap* preview = material->GetPreview();
  // A picture that cannot be decoded leaves the material's own preview, which
  // the caller then renders anew.
  const int32_t copied = picture && preview && picture->CopyTo(preview) == 1 ? 1 : 0;
  delete picture;
  return copied;
}

int64_t GetLegacyNumberingWork() { return numberingWork; }

void ReadLegacyMaterials(LegacyReadState* state, bool* previewRead) {
  // Only the materials of the latest chunk keep their numbers.
  MaterialListHead* list = state->document->GetMaterialList();
  if (state->numberedOnly && state->numberedAt == list->GetChangeCount()) {
    for (Material* m : state->numbered) m->fileIndex = -1;
    numberingWork += int64_t(state->numbered.size());
  } else {
    for (Material* m = state->document->GetFirstMaterial(); m; m = m->GetNext(), ++numberingWork) m->fileIndex = -1;
  }
  state->numbered.clear();
  state->numberedOnly = true;
  state->materialsIndexed = false;
  int32_t index = 0;
  while (state->result == FILE_RESULT_OK && ReadOneMaterial(state, index, previewRead)) ++index;
  state->numberedAt = list->GetChangeCount();
}

void ReadLegacyView(LegacyReadState* state, int32_t* chunkLength) {
  LegacyBytes in;
  const int32_t length = *chunkLength;
  *chunkLength = length & 1;
  if (!ReadLegacyBlock(state, length, &in)) return;
  Document* document = state->document;
  EditorViewState* view = document->GetViewState();
  int32_t layout = -1;
  float v[11];
  in.Long(&layout);
  SetWithin(&view->paneLayout, layout, 0, 4);
  if (in.Left() < kViewBytes - 4) return;
  in.Reals(v, 11);
  view->SetViewOffset(v[0], v[1], v[2]);
  view->SetZoom(v[3]);
  if (SceneObject* camera = document->GetDefaultCamera()) {
    camera->SetPosition(v[4], v[5], v[6]);
    camera->SetRotation(v[7], v[8], v[9]);
    SetCameraFocalLength(camera, v[10]);
  }
}

void ReadLegacyRenderSettings(LegacyReadState* state, int32_t* chunkLength) {
  LegacyBytes in;
  const int32_t length = *chunkLength;
  *chunkLength = length & 1;
  if (!ReadLegacyBlock(state, length, &in)) return;
  RenderSettings* settings = state->document->GetRenderSettings();
  ReadRenderHead(&in, settings);
  ReadRenderBody(state, &in, settings);
  if (in.Left() >= 2) ReadVrBlock(&in, settings);
}

}  // namespace vorlan
