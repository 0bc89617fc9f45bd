#pragma once
// Base of the material classes (standard 5703, shader 5705), created by type id;
// their registry entry's pointer is a MaterialAllocator. A material has a name, a
// stamp and the used mark (node flag 0x200) through which copies find the
// materials an object tree needs. The materials of a document, and of the
// clipboard, hang in a MaterialListHead.
#include <cstdint>

#include "scene/list_node.h"
#include "scene/missing_texture_list.h"

namespace vorlan {

class Bitmap;
class ChannelRecord;
class DataStream;
class Document;
class Material;
class MaterialListHead;
class RemapTable;
class Time;
struct FrameTime;
struct GlowParams;
struct ShadingRecord;
struct Vector;

using MaterialAllocator = Material* (*)();

// What a material's equality test (Compare) looks at, so that an equal
// material can be found by hash: equal materials have the same `exact`, and
// each of their `near` values lie less than its `width` apart. A `near` value
// that is not finite makes the material equal to none.
struct MaterialMatchKey {
  static constexpr int32_t kMaxNear = 4;
  uint64_t exact = 0;
  double near[kMaxNear] = {};
  double width[kMaxNear] = {};
  int32_t nearCount = 0;
};

// Mixes a value into a match hash.
uint64_t MixMatchHash(uint64_t hash, uint64_t value);
// A real compared exactly (0 and -0 alike).
uint64_t MatchBits(float value);
uint64_t MatchText(uint64_t hash, const char* text);

// Counts renames and content changes of materials that hang in a list (the
// classes note theirs): what a document learnt of its materials holds while
// this and its list's change count stay the same.
uint64_t GetMaterialEditCount();
void NoteMaterialEdit(const Material* material);

enum : int32_t {
  MATERIAL_STANDARD = 5703,
  MATERIAL_SHADER = 5705,
};

inline constexpr int32_t kMaterialNameLength = 32;

// What a material needs of the renderer (GetRenderFlags); a volume shader
// reports the same bits.
enum : int32_t {
  VOL_COLOR = 0x1,
  VOL_REFLECTANCE = 0x2,
  VOL_TRANSPARENCY = 0x4,
  VOL_GENLOCK = 0x8,
  VOL_BUMP = 0x2000,
  VOL_DISPLACEMENT = 0x4000,
  VOL_SHADOW = 0x10000,
  VOL_ENVIRONMENT_FILTERED = 0x100000,
  VOL_DUDV = 0x200000,
  VOL_TEXTURED = 0x1000000,
  VOL_FILTERED = 0x2000000,
  VOL_SURFACE = 0x4000000,
  VOL_GLOW = 0x10000000,
  VOL_VOLUMETRIC = 0x20000000,
  VOL_FOG = 0x40000000,
};

// What the renderer asks of every material, the document's and its own mixed and
// preview materials alike. Every answer of the base means "nothing to do".
class RenderMaterial : public ListNode {
 public:
  RenderMaterial() = default;
  ~RenderMaterial() override;

  // Type id: 5703, 5705, or the renderer's own 777 and 999; 0 for the base.
  virtual int32_t GetType();
  // Adds the texture names the material uses that the list does not hold; 0
  // without memory.
  virtual int32_t CollectTextureNames(MissingTextureList* list);
  // Binds textures and shaders for one render or preview at the time; failing
  // names go into errors when given. 0 or a negative binding code.
  virtual int32_t InitTextures(const char* documentPath, FrameTime* time, MissingTextureList* errors);
  // Releases what InitTextures bound.
  virtual void FreeTextures();
  // VOL_* bits.
  virtual int32_t GetRenderFlags();
  // Mean colour, mean transparency and mean reflection (nine reals).
  virtual void GetMeanColors(float* out);
  virtual void GetGlow(GlowParams* out);
  // Channel index 0..11: 1 when the channel contributes.
  virtual int32_t HasChannel(int32_t index);
  // The constant colour of a channel; black here.
  virtual Vector* GetChannelColor(Vector* out, int32_t index);
  virtual void GetFog(Vector* color, float* distance);
  // The renderer's calls for a hit (materials/shading/shading_record.h); they run
  // on every render worker at once and write only into the record and its rays.
  // The base does nothing.
  // Moves the record's point (VOL_DISPLACEMENT).
  virtual void Displace(ShadingRecord* record);
  // Tilts the record's bump_n (VOL_BUMP).
  virtual void Bump(ShadingRecord* record);
  // Writes color, transparency and reflection; may bend the transmitted ray.
  virtual void Shade(ShadingRecord* record);
  // The light let through to shadow rays into transparency.
  virtual void GetTransparency(ShadingRecord* record);
  // The key colour difference and tolerance into gen_col and gen_range.
  virtual void GetGenlock(ShadingRecord* record);
  // Adds the unlit channel colours at the texture point to the four sums the
  // caller started; sums of channels not used or not wanted stay as they are.
  virtual void EvaluateChannels(Vector* texturePoint, Vector* footprint, Vector* sampleVector,
                                float time, int32_t wrapFlags, int32_t wantTransparency,
                                int32_t wantColors, Vector* color, Vector* luminance,
                                Vector* transparency, Vector* reflection);
  int32_t CollectMissingTextures(MissingTextureList* list) { return CollectTextureNames(list); }
  int32_t IsChannelUsed(int32_t index) { return HasChannel(index); }
  void GetSurfaceColors(Vector* texturePoint, Vector* footprint, Vector* sampleVector, float time,
                        int32_t wrapFlags, int32_t wantTransparency, int32_t wantColors, Vector* color,
                        Vector* luminance, Vector* transparency, Vector* reflection) {
    EvaluateChannels(texturePoint, footprint, sampleVector, time, wrapFlags, wantTransparency, wantColors, color,
                     luminance, transparency, reflection);
  }
  // Unused by this system; kept in the interface with its answer 0.
  virtual int32_t ReservedQuery(int32_t argument);

  // Texture names of the material's own last check; freed with the material.
  MissingTextureList missingTextures;
  // Set by the renderer for each material a picture uses; only those bind textures.
  int32_t usedInRender = 0;
  // GetRenderFlags as cached by the renderer after the textures are bound.
  int32_t renderFlags = 0;
};

class Material : public RenderMaterial {
 public:
  Material() = default;
  // Takes the material out of its document's links and list, then frees the
  // editor texture.
  ~Material() override;

  // Prepares a newly allocated material for use (the name "New"); 0 when it cannot
  // be (the caller then deletes it).
  virtual int32_t InitNew();
  // The document of the list the material hangs in, or null.
  virtual Document* GetDocument();
  // Copies the name and the class's own data; only between materials of one type.
  // Without keepPreview the preview picture is copied too. 0 when memory runs out.
  virtual int32_t CopyTo(Material* destination, int32_t keepPreview);
  // 1 when the other material is of the same type with equal content; the base
  // knows no content and answers 0.
  virtual int32_t Compare(Material* other);
  int32_t IsEqual(Material* other) { return Compare(other); }
  // Fills the key of what Compare looks at and answers 1; 0 for a material
  // without one, which is then compared with every other.
  virtual int32_t GetMatchKey(MaterialMatchKey* key);
  // 1 for the document's own material types.
  virtual int32_t IsRealMaterial();
  // The material's values for scripts and animation; set values are clamped.
  virtual int32_t GetValueCount();
  virtual void GetValues(float* out);
  virtual void SetValues(const float* values);
  // Opens the material's editor; 1 when the user confirmed.
  virtual int32_t Edit(Document* document, void* window);
  // The picture the editor's shaded display draws the material with, built once
  // until FreeEditorTexture; null when it cannot be built.
  virtual Bitmap* BuildEditorTexture(int32_t width, int32_t height, const char* documentPath);
  // The material's small preview picture, or null when it has none.
  virtual Bitmap* GetPreview() const { return nullptr; }
  void FreeEditorTexture();
  // Takes the material out of the list whose head the caller holds, as
  // ListNode::Remove would.
  void RemoveFrom(MaterialListHead* head);
  // The latest end of the material's animated textures; 0 for the base.
  virtual void GetTextureAnimationEnd(Time* out);
  // The material's own record in the stored form; the level goes into the chunk head.
  virtual void Write(DataStream* stream, RemapTable* table);
  virtual int32_t Read(DataStream* stream, int32_t level, RemapTable* table);
  virtual int32_t GetLevel();
  int32_t GetVersion() { return GetLevel(); }
  // The channels stored as chunks of their own after the record, by index; the
  // base has none.
  virtual int32_t GetChannelCount();
  virtual ChannelRecord* GetChannel(int32_t index);

  // A new material of the same type with all data copied; the preview too unless
  // keepPreview, and the stamp with copyStamp. Null when it cannot be made (the
  // partial copy is destroyed).
  Material* Clone(int32_t keepPreview, int32_t copyStamp);
  // Takes the material out of its list; the document's links to it are dropped
  // unless the document is being destroyed. The material stays alive for
  // reinsertion.
  static void Remove(Material* material);

  const char* GetName() const { return name_; }
  // Cut to 31 characters.
  void SetName(const char* name);
  void SetUsedMark() { SetFlags(GetFlags() | NODE_MATERIAL_USED); }
  void ClearUsedMark() { SetFlags(GetFlags() & ~NODE_MATERIAL_USED); }
  int32_t IsUsed() const { return (GetFlags() & NODE_MATERIAL_USED) ? 1 : 0; }

  Material* GetNext() const { return static_cast<Material*>(ListNode::GetNext()); }

  // The material's place in a file being read, and the receive flag of older
  // files; neither copied nor stored.
  int32_t fileIndex = 0;
  int32_t oldReceiveFlag = 0;

 protected:
  void OnRemoving() override;

  Bitmap* editorTexture = nullptr;

 private:
  char name_[kMaterialNameLength] = {};
};

class MaterialListHead : public Material {
 public:
  MaterialListHead() = default;
  // Deletes every material, then unlinks the head.
  ~MaterialListHead() override;

  int32_t IsHead() override;
  Document* GetDocument() override;

  void SetDocument(Document* document) { document_ = document; }
  // Deletes every material.
  void FreeAll();
  // Behind 'after' when given, else first. Nothing for null.
  void InsertMaterial(Material* material, Material* after);
  Material* GetFirst() const { return GetNext(); }
  // Taken a new value by every insertion and removal of a material.
  uint64_t GetChangeCount() const { return changes_; }
  void NoteChange();

 private:
  Document* document_ = nullptr;
  uint64_t changes_ = 0;
};

}  // namespace vorlan
