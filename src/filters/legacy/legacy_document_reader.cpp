/*
 * Reads a whole file of the format through one LegacyReadState, which carries the file handle, the
 * scratch record and the first error from step to step. LoadLegacyDocument opens the file, notes
 * the materials already in the document and lets ReadChunks hand each chunk to its reader or pass
 * over it. Once state.result holds an error, further reads and skips do nothing, so callers can
 * run on and test it late. The default environment and the shadow tags follow after a successful
 * read, because they depend on what the chunks brought.
 */
#include "filters/legacy/legacy_document_reader.h"

#include <cstring>
#include <new>

#include "filters/kit/progress_percent.h"
#include "platform/gui/dialog_window.h"
#include "materials/standard_material.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/platform_text.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/enviroment_info.h"
#include "scene/files/file_context.h"
#include "scene/material.h"
#include "scene/object_type_ids.h"
#include "scene/scene_object.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag_data.h"

namespace vorlan {

namespace {

constexpr int32_t kEnvironmentString = 6263;
constexpr float kDefaultDiffuseStrength = 0.1f;
constexpr int32_t kHeaderBytes = 12;

// Packs the four characters high byte first, as GetBE32 reads a chunk's id, so both compare as
// numbers: "OBJ5" gives 0x4F424A35.
constexpr uint32_t Id(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 | uint32_t(uint8_t(text[2])) << 8 |
         uint32_t(uint8_t(text[3]));
}

uint32_t GetBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The first error stays; later ones, often its consequences, do not replace it.
void Fail(LegacyReadState* state, FileResult code) {
  if (state->result == FILE_RESULT_OK) state->result = code;
}

bool ReadRaw(LegacyReadState* state, void* out, int32_t count) {
  if (state->result != FILE_RESULT_OK) return false;
  if (FileRead(state->file, out, count) != count || FileGetError(state->file)) {
    Fail(state, FILE_RESULT_READ);
    return false;
  }
  return true;
}

// Moves by count bytes; a move beyond the file's end is a read error.
bool SkipBytes(LegacyReadState* state, int64_t count) {
  if (state->result != FILE_RESULT_OK) return false;
  // Summed in 64 bits, since a length near 2^31 added to the position would overflow 32 bits.
  const int64_t target = int64_t(FileTell(state->file)) + count;
  if (count < 0 || target > state->fileSize || FileSeek(state->file, int32_t(target), 0) < 0) {
    Fail(state, FILE_RESULT_READ);
    return false;
  }
  return true;
}

// A chunk reader that reads its data into memory takes it whole.
void ReadPlatform(LegacyReadState* state) {
  LegacyBytes in;
  int32_t kind = 0;
  if (ReadLegacyBlock(state, 4, &in) && in.Long(&kind)) state->platform = kind;
}

FileResult MakeDefaultEnvironment(Document* document) {
  SceneObject* environment = AllocObject(OBJECT_ENVIROMENT);
  if (!environment) return FILE_RESULT_MEMORY;
  environment->SetName(GetResString(kEnvironmentString));
  if (auto* info = static_cast<EnviromentInfo*>(environment->GetData())) info->diffuse_strength = kDefaultDiffuseStrength;
  document->InsertObject(environment, nullptr, nullptr, 1);
  return FILE_RESULT_OK;
}

// Reads the chunks from offset 12 to the end of the file.
void ReadChunks(LegacyReadState* state, FileContext* context) {
  // Ends cleanly only when the position reaches the file's end after a chunk. Fewer than eight
  // bytes left over make the next header read fail.
  while (state->result == FILE_RESULT_OK) {
    uint8_t header[8];
    if (!ReadRaw(state, header, 8)) break;
    const uint32_t id = GetBE32(header);
    int32_t length = int32_t(GetBE32(header + 4));
    // A length with its top bit set turns negative here, as 0xFFFFFFFF becomes -1.
    if (length < 0) {
      Fail(state, FILE_RESULT_READ);
      break;
    }
    // Data left to pass over, then the pad byte of an odd length.
    int32_t skip = 0, pad = length & 1;
    if (id == Id("PLTF")) {
      // Exactly four bytes are taken whatever the length says.
      ReadPlatform(state);
    } else if ((id == Id("OBJ5") || id == Id("OBJ4")) && context->loadObjects) {
      // The length is not handed on: the records themselves must show where the level ends. Depth
      // counts from 0 again in each chunk.
      state->depth = 0;
      ReadLegacyObjects(state, nullptr, id == Id("OBJ5") ? 1 : 0);
    } else if (id == Id("MAT4") && context->loadMaterials) {
      bool previewRead = false;
      ReadLegacyMaterials(state, &previewRead);
      if (!previewRead) context->materialsAdded = 1;
    } else if (id == Id("UMG4") && context->loadEnvironment) {
      // The view and render readers get the whole length through pad and set it to 0, so the pad
      // step below does not move the file a second time.
      pad = length;
      ReadLegacyView(state, &pad);
    } else if (id == Id("REN5") && context->loadEnvironment) {
      pad = length;
      ReadLegacyRenderSettings(state, &pad);
    } else {
      // Unknown chunks and those the context switches off are passed over: length 5 skips 5 bytes,
      // then 1 pad byte.
      skip = length;
    }
    if (state->result == FILE_RESULT_OK && FileGetError(state->file)) Fail(state, FILE_RESULT_READ);
    if (skip) SkipBytes(state, skip);
    // A last chunk may lack its pad byte.
    if (pad && FileTell(state->file) < state->fileSize) SkipBytes(state, pad);
    const int32_t position = FileTell(state->file);
    ReportLegacyProgress(state->progress, position, state->fileSize);
    if (position >= state->fileSize) break;
  }
}

bool LinksReceivingOff(SceneObject* object, const std::unordered_set<const Material*>* earlier) {
  for (int32_t i = 0;; ++i) {
    auto* data = static_cast<TextureTagData*>(object->GetTextureTagData(i));
    if (!data) return false;
    const Material* material = data->material;
    // Materials from before the load do not count, as their flag says nothing about this file.
    if (material && !material->oldReceiveFlag && !(earlier && earlier->count(material))) return true;
  }
}

}  // namespace

// A short read also moves to the end, so later reads fail too: with 3 bytes left, Long fails and a
// following Byte does not pick up a stray one.
bool LegacyBytes::Long(int32_t* out) {
  if (Left() < 4) {
    at = size;
    return false;
  }
  *out = int32_t(GetBE32(data + at));
  at += 4;
  return true;
}

bool LegacyBytes::Word(int32_t* out) {
  if (Left() < 2) {
    at = size;
    return false;
  }
  *out = int32_t(data[at]) << 8 | data[at + 1];
  at += 2;
  return true;
}

bool LegacyBytes::Byte(int32_t* out) {
  if (Left() < 1) return false;
  *out = data[at++];
  return true;
}

bool LegacyBytes::Real(float* out) {
  int32_t bits = 0;
  if (!Long(&bits)) return false;
  std::memcpy(out, &bits, 4);
  return true;
}

// Stops at the first missing value: with 10 bytes left and count 3, two floats are stored and the
// third keeps its default.
bool LegacyBytes::Reals(float* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!Real(out + i)) return false;
  }
  return true;
}

bool LegacyBytes::Skip(int32_t count) {
  if (count < 0 || Left() < count) {
    at = size;
    return false;
  }
  at += count;
  return true;
}

// The answer points into state->record, so it holds only until the next block is read, which
// overwrites or moves that buffer. A count of 0 succeeds with no data.
bool ReadLegacyBlock(LegacyReadState* state, int32_t count, LegacyBytes* out) {
  *out = LegacyBytes();
  if (state->result != FILE_RESULT_OK) return false;
  // The file must hold the block before anything is allocated for it.
  if (count < 0 || int64_t(count) > int64_t(state->fileSize) - FileTell(state->file)) {
    Fail(state, FILE_RESULT_READ);
    return false;
  }
  // The buffer grows but does not shrink here; out->size, not the vector's size, tells the
  // record's length.
  if (int64_t(state->record.size()) < count) {
    try {
      state->record.resize(size_t(count));
    } catch (const std::bad_alloc&) {
      Fail(state, FILE_RESULT_MEMORY);
      return false;
    }
  }
  if (count && !ReadRaw(state, state->record.data(), count)) return false;
  out->data = state->record.data();
  out->size = count;
  return true;
}

void ReportLegacyProgress(DialogWindow* progress, int32_t position, int32_t fileSize) {
  if (progress && fileSize > 0) ShowProgressPercent(progress, float(position), float(fileSize));
}

// Tags an object only where its pair differs from the inherited one. From (1, 1), an object
// linking such a material gets a tag with (1, 0); its child linking another inherits (1, 0) and
// needs none. Siblings still start from the pair passed in.
int32_t AddLegacyShadowTags(SceneObject* first, int32_t cast, int32_t receive,
                            const std::unordered_set<const Material*>* earlier) {
  for (SceneObject* object = first; object; object = object->GetNext()) {
    int32_t ownCast = cast, ownReceive = receive;
    if (LinksReceivingOff(object, earlier)) {
      ownCast = 1;
      ownReceive = 0;
    }
    if (ownCast != cast || ownReceive != receive) {
      Tag* tag = object->MakeTag(TAG_SHADOW, 0, nullptr);
      if (!tag) return 0;
      auto* data = static_cast<ShadowTagData*>(tag->GetData());
      data->cast = ownCast;
      data->receive = ownReceive;
    }
    if (!AddLegacyShadowTags(object->GetDown(), ownCast, ownReceive, earlier)) return 0;
  }
  return 1;
}

// The form's length in bytes 4 to 7 is not looked at.
int32_t RecognizeLegacyDocument(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  return head && headLength >= kHeaderBytes && std::memcmp(head, "FORM", 4) == 0 &&
         std::memcmp(head + 8, "VEZI", 4) == 0;
}

FileResult LoadLegacyDocument(FileContext* context) {
  if (!context || !context->document) return FILE_RESULT_OPEN;
  context->materialsAdded = 0;
  // Regular files only: a FIFO named here would block the program.
  if (!FileExists(context->path)) return FILE_RESULT_OPEN;
  LegacyReadState state;
  state.file = FileOpen(context->path, FILE_READ, context->mode);
  if (!state.file) return FILE_RESULT_OPEN;
  state.document = context->document;
  state.progress = context->progress;
  // Stands until a PLTF chunk names another platform.
  state.platform = GetPlatformKind();
  state.fileSize = FileSize(state.file);
  if (state.fileSize <= kHeaderBytes) {
    FileClose(state.file);
    return FileResult(1);
  }
  // Must come before any chunk is read, or this load's own materials would count as earlier ones.
  for (Material* m = state.document->GetFirstMaterial(); m; m = m->GetNext()) state.earlierMaterials.insert(m);
  if (FileSeek(state.file, kHeaderBytes, 0) < 0) Fail(&state, FILE_RESULT_READ);
  ReadChunks(&state, context);
  FileClose(state.file);
  state.record = std::vector<uint8_t>();
  // What the chunks inserted before the error stays in the document, without a default environment
  // or shadow tags.
  if (state.result != FILE_RESULT_OK) {
    MemCompactBlocks();
    return state.result;
  }
  Document* document = state.document;
  FileResult result = FILE_RESULT_OK;
  if (!state.environmentSeen) result = MakeDefaultEnvironment(document);
  if (result == FILE_RESULT_OK) {
    const Time now = document->GetTime();
    document->SetTime(now, 1, 0, 0, 0);
    // Runs after all chunks, when the tree and its links are complete.
    if (!AddLegacyShadowTags(document->GetFirstObject(), 1, 1, &state.earlierMaterials)) result = FILE_RESULT_MEMORY;
  }
  MemCompactBlocks();
  return result;
}

}  // namespace vorlan
