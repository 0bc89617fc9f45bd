#pragma once
// Documents of the program's previous generation (IFF form "VEZI"): the object
// tree with its tags, tracks and keys, lights, cameras, splines, spheres, floor,
// sky and environment, the materials, the editor view and the render settings.
// Read only; the format has no writer and no options.
//
// Every record of an object is read whole (its length checked against the file
// first) and parsed from memory, so a record never reads past its own length:
// fields it does not hold keep their defaults.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/os/file_table.h"
#include "scene/files/file_result.h"

namespace vorlan {

class CameraInfo;
class DialogWindow;
class Document;
class EnviromentInfo;
class Key;
class LightData;
class Material;
class SceneObject;
class TextureTagData;
struct FileContext;

// Child levels nest at most this deep; deeper files are malformed.
inline constexpr int32_t kMaxLegacyDepth = 256;
// Characters kept of a texture file name and of a material or object name.
inline constexpr int32_t kLegacyTextureNameBytes = 256;
inline constexpr int32_t kLegacyNameBytes = 32;
// Sizes of the fixed records.
inline constexpr int32_t kLegacyLightBytes = 904;
inline constexpr int32_t kLegacyCameraBytes = 20;
inline constexpr int32_t kLegacyTextureBytes = 64;
inline constexpr int32_t kLegacyEnvironmentBytes = 94;  // plus both name lengths

struct LegacyReadState {
  Document* document = nullptr;
  DialogWindow* progress = nullptr;
  FileHandle file = 0;
  int32_t platform = 0;
  int32_t fileSize = 0;
  FileResult result = FILE_RESULT_OK;
  bool environmentSeen = false;
  int32_t depth = 0;  // child levels entered
  // Materials in the document before this load: links never reach them.
  std::unordered_set<const Material*> earlierMaterials;
  // The materials of this load by their place in the file (the first in list
  // order for each), learnt anew once the list or the places changed.
  std::unordered_map<int32_t, Material*> materialsByIndex;
  uint64_t materialsIndexedAt = 0;
  bool materialsIndexed = false;
  // The materials the last material chunk numbered and the list's change
  // count once they were in: while it holds, no other material has a number,
  // so the next chunk clears only theirs instead of walking the list.
  std::vector<Material*> numbered;
  uint64_t numberedAt = 0;
  bool numberedOnly = false;
  // Scratch for the record being parsed.
  std::vector<uint8_t> record;
};

// The data of one record (or chunk) in memory with a read position. A read past
// its end answers false and leaves the target as it was.
struct LegacyBytes {
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t at = 0;

  int32_t Left() const { return size - at; }
  bool Long(int32_t* out);
  bool Word(int32_t* out);  // unsigned 16 bits
  bool Byte(int32_t* out);
  bool Real(float* out);
  bool Reals(float* out, int32_t count);
  bool Skip(int32_t count);
};

int32_t RecognizeLegacyDocument(const char* path, const uint8_t* head, int32_t headLength, int32_t user);
FileResult LoadLegacyDocument(FileContext* context);

// One level of an object chunk: siblings under the parent (none: top level).
void ReadLegacyObjects(LegacyReadState* state, SceneObject* parent, int32_t version);

// The fixed records of the object chunks, read from at most the bytes given.
void ReadLegacyLight(LegacyBytes* in, LightData* light);
void ReadLegacyCamera(LegacyBytes* in, CameraInfo* camera);
void ReadLegacyTexture(LegacyReadState* state, LegacyBytes* in, TextureTagData* texture);
// With makePictures the foreground and background pictures become objects and
// materials of the document. Answers the bytes the record took.
int32_t ReadLegacyEnvironment(LegacyReadState* state, LegacyBytes* in, EnviromentInfo* environment,
                              bool makePictures);
// The foreground (or background) picture of an environment record as a material
// and a foreground (background) object inserted first with unique names.
void AddLegacyPicture(LegacyReadState* state, const char* name, float strength, bool foreground);
// The data of a key record after its time, by the key's track type.
void ReadLegacyKeyData(LegacyReadState* state, LegacyBytes* in, Key* key);
// A counted string: at most capacity - 1 characters are kept, the rest passed
// over; then converted from the file's platform (as a file name with the flag).
bool ReadLegacyString(const LegacyReadState* state, LegacyBytes* in, char* buffer, int32_t capacity,
                      bool fileName);

// The old lens elements (20 of 40 bytes each) into the light's glows, reflexes,
// beams and ring; old6 is the sixth-from-last long of the record's long block.
void ConvertLegacyLensElements(LightData* light, LegacyBytes* in, int32_t old6);
// A soft shadow of a parallel light becomes hard.
void FixLegacyShadowType(LightData* light);
// The track type of an old track number, or 0.
int32_t MapLegacyTrackType(int32_t old);
void ReportLegacyProgress(DialogWindow* progress, int32_t position, int32_t fileSize);
// Shadow tags where a texture links a material of this load whose old receive
// flag is clear; children inherit. 1, or 0 when a tag cannot be made.
int32_t AddLegacyShadowTags(SceneObject* first, int32_t cast, int32_t receive,
                            const std::unordered_set<const Material*>* earlier);

// The other chunks.
void ReadLegacyMaterials(LegacyReadState* state, bool* previewRead);
// Materials whose numbers the material chunks of this process cleared or
// whose numbers the texture records' lookups indexed, for the tests.
int64_t GetLegacyNumberingWork();
// A JPEG of length bytes from the file into the material's preview: 1 when it
// was decoded, else 0 (the material keeps its own preview).
int32_t ReadLegacyPreviewPicture(LegacyReadState* state, Material* material, int32_t length);
// The first material of this load carrying the file index; null for -1.
Material* FindLegacyMaterial(LegacyReadState* state, int32_t index);
// Both read their chunk and leave the file at its padded end; the caller's
// length becomes 0 so that no further pad byte is skipped.
void ReadLegacyView(LegacyReadState* state, int32_t* chunkLength);
void ReadLegacyRenderSettings(LegacyReadState* state, int32_t* chunkLength);
float AspectOf(int32_t width, int32_t height);

// Reads count bytes of the file into the state's record scratch (-7 when the file
// does not hold them) and answers them as LegacyBytes.
bool ReadLegacyBlock(LegacyReadState* state, int32_t count, LegacyBytes* out);

}  // namespace vorlan
