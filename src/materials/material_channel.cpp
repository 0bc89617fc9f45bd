/*
 * Keeps the colour, texture and shader values of a material channel and carries them between file,
 * editor and renderer. A derived channel describes its own numbers and flag in GetExtraLayout, and
 * the base class reads, writes, clamps, copies and compares them through that table. A channel is
 * filled by Read or SetValues; InitTexture must then bind the texture before Sample or EditShader
 * has anything to work on, and FreeTexture gives the lock on the cached resource back. The block
 * of shader values belongs to the channel, and its key ties it to the shader it was made for.
 */
#include "materials/material_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "materials/resource_cache.h"
#include "materials/shader_resource.h"
#include "materials/texture_binding.h"
#include "platform/os/debug_trace.h"
#include "platform/os/memory.h"
#include "scene/files/data_stream.h"
#include "scene/files/file_result.h"
#include "scene/frame_time.h"

namespace vorlan {

namespace {

// Three parts of col, col_s, tex_s and three parts of meanColor, in that order for GetValues and
// SetValues alike. The channel's own reals start at index 8, so a glow channel needs arrays of 8 +
// 5 = 13 floats.
constexpr int32_t kCommonValueCount = 8;
// The upper bound for values without a natural one; clamping to it also turns infinity into a
// finite number.
constexpr float kHuge = 10000000.0f;

// A NaN on either side makes this false, so such a value does not even equal itself.
bool Near(float a, float b) {
  return std::fabs(a - b) < kChannelTolerance;
}

// The width of the flag belongs to the file format: HighlightChannel stores a long, the other
// channels with a flag a single byte. WriteFlag must make the same choice.
void ReadFlag(DataStream* stream, const ExtraLayout& layout) {
  if (layout.flagIsLong) stream->ReadLong(layout.flag);
  else stream->ReadBool(layout.flag);
}

void WriteFlag(DataStream* stream, const ExtraLayout& layout) {
  if (layout.flagIsLong) stream->WriteLong(*layout.flag);
  else stream->WriteBool(*layout.flag);
}

// The % of C++ takes the sign of the dividend, so frames before 0 would give negative results: -1
// with divisor 7 is -1 there but 6 here. The divisor must be above 0.
int64_t FlooredModulo(int64_t value, int64_t divisor) {
  const int64_t r = value % divisor;
  return r < 0 ? r + divisor : r;
}

void WriteVector(DataStream* stream, const Vector& v) {
  stream->WriteVector(v.x, v.y, v.z);
}

void WriteTime(DataStream* stream, const Time& t) {
  stream->WriteTime(t.GetNumerator(), t.GetDenominator());
}

}  // namespace

// A record of level 0 carries no times, so a new channel read from one keeps this end of five
// seconds.
TextureAnimation::TextureAnimation() {
  end.SetSeconds(5);
}

float ClampChannelValue(float value, float low, float high) {
  // Written as a negation so that NaN, for which every comparison is false, ends up at low.
  if (!(value > low)) return low;
  return value >= high ? high : value;
}

// The texture is only unlocked, since the cache holds it; the shader values are the channel's own
// and are freed.
MaterialChannel::~MaterialChannel() {
  FreeTexture();
  MemFreePtr(&data.values);
}

int32_t MaterialChannel::GetType() const {
  DebugTrace("Wrong channel type");
  return 0;
}

int32_t MaterialChannel::IsChannel() {
  return 1;
}

// An empty layout: a channel without numbers of its own reads and writes nothing here, and the
// functions below need no special case for it.
ExtraLayout MaterialChannel::GetExtraLayout() {
  return ExtraLayout{};
}

// The level is ignored, as the channel's own values have the same form in each. Only NaN is
// replaced; a number outside its range stays as the file has it until SetExtraValues clamps it.
int32_t MaterialChannel::ReadExtra(DataStream* stream, int32_t) {
  const ExtraLayout layout = GetExtraLayout();
  if (layout.flag && layout.flagFirst) ReadFlag(stream, layout);
  for (int32_t i = 0; i < layout.realCount; ++i) stream->ReadReal(layout.reals[i].value);
  if (layout.flag && !layout.flagFirst) ReadFlag(stream, layout);
  // A NaN from a file would slip past every range check later.
  for (int32_t i = 0; i < layout.realCount; ++i) {
    if (std::isnan(*layout.reals[i].value)) *layout.reals[i].value = layout.reals[i].low;
  }
  return 1;
}

void MaterialChannel::WriteExtra(DataStream* stream) const {
  // The layout holds writable pointers into the channel because ReadExtra stores through them.
  // Here they are only read, so casting const away changes nothing.
  const ExtraLayout layout = const_cast<MaterialChannel*>(this)->GetExtraLayout();
  if (layout.flag && layout.flagFirst) WriteFlag(stream, layout);
  for (int32_t i = 0; i < layout.realCount; ++i) stream->WriteReal(*layout.reals[i].value);
  if (layout.flag && !layout.flagFirst) WriteFlag(stream, layout);
}

void MaterialChannel::GetExtraValues(float* out) {
  const ExtraLayout layout = GetExtraLayout();
  for (int32_t i = 0; i < layout.realCount; ++i) out[i] = *layout.reals[i].value;
}

// Each value is held to the range of its own layout entry: 12 for a glow's outer becomes 10. The
// flag is not among the values and keeps its state.
void MaterialChannel::SetExtraValues(const float* values) {
  const ExtraLayout layout = GetExtraLayout();
  for (int32_t i = 0; i < layout.realCount; ++i) {
    *layout.reals[i].value = ClampChannelValue(values[i], layout.reals[i].low, layout.reals[i].high);
  }
}

int32_t MaterialChannel::GetExtraCount() {
  return GetExtraLayout().realCount;
}

int32_t MaterialChannel::CopyExtra(MaterialChannel* destination) {
  const ExtraLayout from = GetExtraLayout();
  const ExtraLayout to = destination->GetExtraLayout();
  // Only the shape is compared, before anything is written. Transparency to bump is refused, since
  // only one of them has a flag, while fog and bump, with one real and no flag each, count as
  // alike.
  if (from.realCount != to.realCount || (from.flag == nullptr) != (to.flag == nullptr)) return 0;
  for (int32_t i = 0; i < from.realCount; ++i) *to.reals[i].value = *from.reals[i].value;
  if (from.flag) *to.flag = *from.flag;
  return 1;
}

int32_t MaterialChannel::EqualExtra(MaterialChannel* other) {
  const ExtraLayout mine = GetExtraLayout();
  const ExtraLayout theirs = other->GetExtraLayout();
  if (mine.realCount != theirs.realCount || (mine.flag == nullptr) != (theirs.flag == nullptr)) return 0;
  for (int32_t i = 0; i < mine.realCount; ++i) {
    if (!Near(*mine.reals[i].value, *theirs.reals[i].value)) return 0;
  }
  return !mine.flag || *mine.flag == *theirs.flag ? 1 : 0;
}

// The level that Write produces, with fps, start and end behind the five animation longs. Read
// still has to accept level 0, which lacks them.
int32_t MaterialChannel::GetLevel() const {
  return 1;
}

// Returns 0 when memory for the shader values runs out. A read error gives 1 and stays in the
// stream, where the caller has to look for it. A negative level reads nothing.
int32_t MaterialChannel::Read(DataStream* stream, int32_t level) {
  if (level < 0) return 1;
  stream->ReadVector(&col);
  stream->ReadReal(&col_s);
  stream->ReadString(tex, kTextureNameLength - 1);
  stream->ReadReal(&tex_s);
  stream->ReadLong(&inter);
  stream->ReadVector(&meanColor);
  if (!tex[0]) meanColor = Vector(1.0f, 1.0f, 1.0f);
  // Only NaN is repaired here; numbers outside 0 to 1 are kept until SetValues clamps them.
  for (float* value : {&col.x, &col.y, &col.z, &col_s, &tex_s, &meanColor.x, &meanColor.y, &meanColor.z}) {
    if (std::isnan(*value)) *value = 0.0f;
  }
  int32_t key = -1;
  int32_t count = 0;
  stream->ReadLong(&key);
  stream->ReadLong(&count);
  TextureAnimation& a = animation;
  for (int32_t* field : {&a.from, &a.to, &a.loops, &a.mode, &a.timing}) stream->ReadLong(field);
  if (level > 0) {
    stream->ReadLong(&a.fps);
    stream->ReadTime(&a.start);
    stream->ReadTime(&a.end);
  }
  // Frame numbers count from 0.
  a.from = std::max(a.from, 0);
  a.to = std::max(a.to, 0);
  // Done before the first early return, so that a channel read a second time never keeps old
  // shader values beside new fields. The key is set only at the end, so each return before that
  // leaves an empty block with key -1.
  ClearShaderData();
  if (stream->GetError()) return 1;
  // The values must be in the file before memory is taken for them.
  if (count < 0 || count > stream->GetBytesLeft() / 4) {
    // With 100 bytes left at most 25 values can follow, so a count of 1000 ends here as a read
    // error and nothing is allocated.
    stream->SetError(FILE_RESULT_READ);
    return 1;
  }
  if (count > 0) {
    data.values = static_cast<float*>(MemAlloc(count * 4, kTagShaderValues));
    if (!data.values) return 0;
    data.count = count;
    for (int32_t i = 0; i < count; ++i) stream->ReadReal(&data.values[i]);
  }
  data.key = key;
  return ReadExtra(stream, level);
}

// The order must match Read at level 1 exactly, since the fields carry no names or sizes of their
// own.
void MaterialChannel::Write(DataStream* stream) const {
  WriteVector(stream, col);
  stream->WriteReal(col_s);
  stream->WriteString(tex, kTextureNameLength - 1);
  stream->WriteReal(tex_s);
  stream->WriteLong(inter);
  // Without a texture the mean colour reads as white; writing it so keeps the
  // file the same after every load.
  WriteVector(stream, tex[0] ? meanColor : Vector(1.0f, 1.0f, 1.0f));
  stream->WriteLong(data.key);
  // A count without a block is written as 0, because Read expects as many floats as the count
  // says.
  stream->WriteLong(data.values ? data.count : 0);
  const TextureAnimation& a = animation;
  for (int32_t field : {a.from, a.to, a.loops, a.mode, a.timing}) stream->WriteLong(field);
  stream->WriteLong(a.fps);
  WriteTime(stream, a.start);
  WriteTime(stream, a.end);
  if (data.values) {
    for (int32_t i = 0; i < data.count; ++i) stream->WriteReal(data.values[i]);
  }
  WriteExtra(stream);
}

int32_t MaterialChannel::GetValueCount() {
  return kCommonValueCount + GetExtraCount();
}

void MaterialChannel::GetValues(float* out) {
  const float common[kCommonValueCount] = {col.x, col.y, col.z, col_s, tex_s, meanColor.x, meanColor.y, meanColor.z};
  std::memcpy(out, common, sizeof common);
  GetExtraValues(out + kCommonValueCount);
}

// Expects GetValueCount() floats. Texture name, inter, animation and flag are not among them and
// stay as they are.
void MaterialChannel::SetValues(const float* values) {
  float v[kCommonValueCount];
  for (int32_t i = 0; i < kCommonValueCount; ++i) v[i] = ClampChannelValue(values[i], 0.0f, 1.0f);
  col = Vector(v[0], v[1], v[2]);
  col_s = v[3];
  tex_s = v[4];
  meanColor = Vector(v[5], v[6], v[7]);
  SetExtraValues(values + kCommonValueCount);
}

int32_t MaterialChannel::CopyTo(MaterialChannel* destination) {
  // Copying onto itself must stop here: ClearShaderData below would free the very values that are
  // to be copied.
  if (!destination || destination == this) return 1;
  destination->col = col;
  destination->col_s = col_s;
  std::memcpy(destination->tex, tex, sizeof tex);
  destination->tex_s = tex_s;
  destination->inter = inter;
  destination->meanColor = meanColor;
  destination->animation = animation;
  destination->blurScale = blurScale;
  destination->blurOffset = blurOffset;
  // The destination gets a block of its own, so both channels can free theirs. If memory runs out
  // it is left with no values and key -1. The bound resource is not copied: its lock stays with
  // the channel that took it.
  destination->ClearShaderData();
  if (data.values && data.count > 0) {
    destination->data.values = static_cast<float*>(MemAlloc(data.count * 4, kTagShaderValues));
    if (!destination->data.values) return 0;
    std::memcpy(destination->data.values, data.values, size_t(data.count) * 4);
    destination->data.count = data.count;
  }
  destination->data.key = data.key;
  return CopyExtra(destination);
}

int32_t MaterialChannel::Equals(MaterialChannel* other) {
  if (!other) return 0;
  // Keys below 1 all count as having no shader values. When both have a key, the values must match
  // exactly, without the tolerance; the keys themselves are not compared. Mean colour, animation
  // and blur play no part in the result.
  const bool mineKeyed = data.key >= 1;
  if (mineKeyed != (other->data.key >= 1)) return 0;
  if (mineKeyed) {
    if (data.count != other->data.count) return 0;
    for (int32_t i = 0; i < data.count; ++i) {
      if (data.values[i] != other->data.values[i]) return 0;
    }
  }
  if (!EqualExtra(other)) return 0;
  const Vector& oc = other->col;
  // Colour and strength are compared as a product, since that is what they amount to: white at
  // strength 0.5 equals mid grey 0.5 at strength 1.
  if (!Near(col_s * col.x, other->col_s * oc.x) || !Near(col_s * col.y, other->col_s * oc.y) ||
      !Near(col_s * col.z, other->col_s * oc.z)) {
    return 0;
  }
  if (std::strcmp(tex, other->tex) != 0 || !Near(tex_s, other->tex_s)) return 0;
  return inter == other->inter ? 1 : 0;
}

// Pointer, count and key are reset together, as other methods take them as one state. With key -1,
// InitTexture accepts the block for whichever shader the texture turns out to be.
void MaterialChannel::ClearShaderData() {
  MemFreePtr(&data.values);
  data.count = 0;
  data.key = -1;
}

int32_t MaterialChannel::InitTexture(const char* documentPath, FrameTime* time) {
  // Nothing to bind counts as success but leaves resource null, so TEXTURE_BOUND alone does not
  // promise a texture. The negated test also sends a NaN strength this way.
  if (!tex[0] || !(tex_s > 0.0f)) return TEXTURE_BOUND;
  // A second binding would take another lock, while FreeTexture gives back only one.
  if (resource) {
    DebugTrace("Texture is already bound");
    return TEXTURE_BOUND;
  }
  const int32_t frame = TextureAnimationFrame(time, &animation);
  CachedResource* entry = nullptr;
  // On success the entry comes back locked, so each failure below has to unlock it before
  // returning.
  const int32_t error = BindChannelTexture(documentPath, tex, inter, frame, nullptr, &entry);
  if (error != TEXTURE_BOUND) return error;
  // A block read from a file may claim the shader's id with any count, so the
  // resource checks every block that is not another shader's.
  if (data.key != -1 && data.key != entry->id) {
    UnlockResource(&entry);
    return TEXTURE_OTHER_SHADER;
  }
  if (!entry->InitData(&data)) {
    UnlockResource(&entry);
    return TEXTURE_NO_MEMORY;
  }
  // The key is set only once the resource has accepted the block; resource follows last, so a
  // failed call leaves the channel unbound.
  data.key = entry->id;
  entry->MeanColor(&meanColor, &data);
  resource = entry;
  return TEXTURE_BOUND;
}

void MaterialChannel::FreeTexture() {
  if (resource) UnlockResource(&resource);
}

// Lets the shader's own dialog change the values. It returns 0 without a bound channel shader,
// without an Edit function or without memory for the backup, and otherwise what Edit returns; 0
// from Edit puts the old values back.
int32_t MaterialChannel::EditShader(int32_t fps, UnitSettings* units, void* window) {
  if (!resource || resource->GetType() != RESOURCE_CHANNEL_SHADER) return 0;
  auto* shader = static_cast<ChannelShaderResource*>(resource);
  shader->call.fps = fps;
  shader->call.units = units;
  shader->call.window = window;
  if (!shader->table.Edit) return 0;
  // This copies only pointer, count and key. The floats need a real copy in saved, because Edit
  // works on data and may change them in place.
  const ShaderData before = data;
  float* saved = nullptr;
  if (data.values && data.count > 0) {
    saved = static_cast<float*>(MemAlloc(data.count * 4, kTagShaderValues));
    if (!saved) return 0;
    std::memcpy(saved, data.values, size_t(data.count) * 4);
  }
  const int32_t result = shader->table.Edit(&data, &shader->call);
  if (result) {
    MemFree(saved);
    return result;
  }
  if (data.values != before.values) MemFree(data.values);
  else MemFree(before.values);
  // The backup becomes the channel's block, and count and key go back with it.
  data.values = saved;
  data.count = saved ? before.count : 0;
  data.key = before.key;
  return result;
}

// Null means that no texture is bound. Values and blur are passed in from the channel, so channels
// that share one cached resource can still sample it differently.
Vector* MaterialChannel::Sample(Vector* out, Vector* uvw, Vector* footprint, Vector* further,
                                float time, int32_t wrapFlags) {
  if (!resource) return nullptr;
  return resource->Sample(out, &data, inter, blurOffset, blurScale, uvw, footprint, further, time,
                          wrapFlags);
}

int32_t TextureAnimationFrame(const FrameTime* time, const TextureAnimation* animation) {
  // -1 stands for no animation. Past this check the span is at least 1, which keeps the divisors
  // below above 0.
  if (!time || !animation || animation->from == animation->to) return -1;
  const TextureAnimation& a = *animation;
  // Every long comes from a file, so spans are taken in 64 bits and reals are
  // clamped before they become integers.
  const int64_t lo = std::min(a.from, a.to);
  const int64_t hi = std::max(a.from, a.to);
  const int64_t span = hi - lo;
  int64_t f = 0;
  if (a.mode == 0) {
    // Mode 0 counts frames at the document's rate, mode 2 spreads them over start to end, and any
    // other mode counts at the animation's own fps.
    f = time->time.GetFrame(time->fps);
  } else if (a.mode == 2) {
    // If end is not after start, f stays 0 and the result is a.from.
    if (Time::Greater(a.end, a.start)) {
      if (Time::LessEqual(time->time, a.start)) return a.from;
      // Timing 2 runs back and forth, so an odd number of loops ends where it began: with loops 1
      // the pictures go from first to last and back.
      if (Time::GreaterEqual(time->time, a.end)) return a.timing == 2 && a.loops % 2 != 0 ? a.from : a.to;
      const double part = (double(time->time.Get()) - double(a.start.Get())) /
                          (double(a.end.Get()) - double(a.start.Get()));
      // The + 1 gives the last frame as much time as the others. From 2 to 8 with loops 0 there
      // are 7 equal parts; halfway, 3.5 becomes 3 and the result is frame 5.
      const double frames = part * ((double(a.loops) + 1.0) * double(span) + 1.0);
      constexpr double kLimit = 4.0e18;
      // NaN is the one value that differs from itself and becomes 0. The limit lies well below the
      // 64-bit maximum, so adding lo cannot overflow.
      f = frames == frames ? int64_t(std::clamp(frames, -kLimit, kLimit)) : 0;
    }
  } else {
    f = time->time.GetFrame(a.fps);
  }
  int64_t h = 0;
  if (a.timing == 1) {
    // Starts over after the last frame: from 2 to 8, f = 7 gives 2 again and f = -1 gives 8.
    h = lo + FlooredModulo(f, span + 1);
  } else if (a.timing == 2) {
    // There and back takes 2 * span steps, so the end frames are not shown twice. From 2 to 8, f =
    // 8 gives 10, which is past hi and is mirrored to 16 - 10 = 6.
    h = lo + FlooredModulo(f, 2 * span);
    if (h > hi) h = 2 * hi - h;
  } else {
    // Any other timing holds the first frame before the range and the last one after it.
    h = std::clamp(lo + f, lo, hi);
  }
  // A backward range is worked out forward and mirrored here: from 8 to 2, h = 3 becomes 8 + 2 - 3
  // = 7.
  return int32_t(a.from > a.to ? int64_t(a.from) + int64_t(a.to) - h : h);
}

// The one layout with the flag in front: the file has the fresnel byte first and n behind it.
ExtraLayout TransparencyChannel::GetExtraLayout() {
  ExtraLayout layout;
  layout.reals[0] = {&n, 0.25f, 4.0f};
  layout.realCount = 1;
  layout.flag = &fresnel;
  layout.flagFirst = 1;
  return layout;
}

ExtraLayout EnvironmentChannel::GetExtraLayout() {
  ExtraLayout layout;
  layout.reals[0] = {&x_tiles, 0.0f, kHuge};
  layout.reals[1] = {&y_tiles, 0.0f, kHuge};
  layout.realCount = 2;
  return layout;
}

ExtraLayout FogChannel::GetExtraLayout() {
  ExtraLayout layout;
  // The lower bound is not 0, so a clamped distance is always above zero; the glow radius is
  // treated the same way.
  layout.reals[0] = {&distance, 0.001f, kHuge};
  layout.realCount = 1;
  return layout;
}

ExtraLayout BumpChannel::GetExtraLayout() {
  ExtraLayout layout;
  // The only range here that reaches below 0, so clamping keeps a negative bump.
  layout.reals[0] = {&bump, -100.0f, 100.0f};
  layout.realCount = 1;
  return layout;
}

ExtraLayout GenlockChannel::GetExtraLayout() {
  ExtraLayout layout;
  layout.reals[0] = {&delta.x, 0.0f, 1.0f};
  layout.reals[1] = {&delta.y, 0.0f, 1.0f};
  layout.reals[2] = {&delta.z, 0.0f, 1.0f};
  layout.realCount = 3;
  return layout;
}

ExtraLayout HighlightChannel::GetExtraLayout() {
  ExtraLayout layout;
  layout.reals[0] = {&width, 0.0f, 1.0f};
  layout.reals[1] = {&height, 0.0f, 1.0f};
  layout.realCount = 2;
  layout.flag = &shader;
  layout.flagIsLong = 1;
  return layout;
}

// The order of the entries is the order in the file and in the value arrays, so a new value in
// between would shift those behind it and misread existing files. An outer of 0 is allowed.
ExtraLayout GlowChannel::GetExtraLayout() {
  ExtraLayout layout;
  layout.reals[0] = {&inner, 0.0f, kHuge};
  layout.reals[1] = {&outer, 0.0f, 10.0f};
  layout.reals[2] = {&radius, 0.001f, kHuge};
  layout.reals[3] = {&random, 0.0f, 1.0f};
  layout.reals[4] = {&frequency, 0.0f, kHuge};
  layout.realCount = 5;
  layout.flag = &usematcol;
  return layout;
}

// Without a flag the record ends after these two reals, which are 8 bytes in the file.
ExtraLayout DisplacementChannel::GetExtraLayout() {
  ExtraLayout layout;
  layout.reals[0] = {&strength, 0.0f, 1.0f};
  layout.reals[1] = {&height, 0.0f, kHuge};
  layout.realCount = 2;
  return layout;
}

}  // namespace vorlan
