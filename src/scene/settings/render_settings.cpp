/*
 * Stores and loads the settings of one render as a flat binary record, and derives the picture
 * height from the film aspect. The record has no tags: a field is known only by its position, so
 * the read and write functions must list the same fields in the same order. Read takes the level
 * the record was stored with and reads group after group up to it, leaving later fields as they
 * were; Write puts out all groups. Failures stay on the stream, since Read returns 1 either way.
 */
#include "scene/settings/render_settings.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numbers>

#include "platform/os/path.h"
#include "platform/os/platform_text.h"
#include "platform/os/text.h"
#include "scene/files/data_stream.h"

namespace vorlan {

namespace {

// Values written where the stored form keeps fields of no meaning any more.
constexpr int32_t kStoredUnusedLong = 6;
// The tests build their records with the same 6 and 4, so changing either value breaks the byte
// comparison there.
constexpr int32_t kStoredUnusedMotionLong = 4;

// Marks the choice as made on the running platform, with no options. The whole block is zeroed
// because Write stores all 512 bytes, whatever the size says.
void ResetCompressor(CompressorOptions& compressor) {
  compressor.platform = GetPlatformKind();
  compressor.size = 0;
  std::memset(compressor.options, 0, sizeof compressor.options);
}

// A stored path becomes a local one, cut to the record's buffer.
void ReadPath(DataStream* stream, char* path) {
  // Zeroed, and read with a limit of 255, so there is room for a terminator in the 256 bytes.
  char stored[kRenderPathLength] = {};
  stream->ReadString(stored, kRenderPathLength - 1);
  char local[kMaxPath];
  PathFromStored(stored, local);
  StrCopyBounded(path, local, kRenderPathLength);
}

// Counterpart of ReadPath, with the same limit of 255. Conversion need not restore the original
// text: the tests read C:\out\pic.tif and get \out\pic.tif written back.
void WritePath(DataStream* stream, const char* path) {
  char stored[kMaxPath];
  PathToStored(path, stored);
  stream->WriteString(stored, kRenderPathLength - 1);
}

// A time takes two values in the record, numerator first: 5 s is stored as 5 and 1.
void WriteTime(DataStream* stream, const Time& time) {
  stream->WriteTime(time.GetNumerator(), time.GetDenominator());
}

}  // namespace

// Sets what the member initialisers leave at 0: a full turn horizontally, and vertically from +45
// down to -45 degrees, in radians. The compressor gets the running platform's kind, so a fresh
// record passes the platform check in ReadLevel1 when it is read back on the same kind.
RenderSettings::RenderSettings() {
  horizontalTo = float(2.0 * std::numbers::pi);
  verticalFrom = float(std::numbers::pi / 4.0);
  verticalTo = float(-std::numbers::pi / 4.0);
  ResetCompressor(compressor);
}

// The pointer lists follow the stored order, not the order of the members in the class. Moving an
// entry shifts the values of its neighbours without any error.
void RenderSettings::ReadLevel0(DataStream* stream) {
  int32_t ignored = 0;
  stream->ReadLong(&renderMode);
  for (int32_t* field : {&width, &height, &resolutionPreset, &frameRange, &shadowDepth, &shadow,
                         &reflection, &transparency, &oversampling, &rayDepth}) {
    stream->ReadLong(field);
  }
  // Takes up the place where WriteLevel0 puts kStoredUnusedLong; without this read the following
  // fields would be off by one value.
  stream->ReadLong(&ignored);
  stream->ReadLong(&antialiasing);
  stream->ReadLong(&fieldRendering);
  stream->ReadLong(&frameRate);
  ReadPath(stream, picturePath);
  ReadPath(stream, externalPath);
  for (int32_t* field :
       {&format, &colours, &filter, &filmFormat, &nameFormat, &alphaChannel, &depthChannel}) {
    stream->ReadLong(field);
  }
  stream->ReadBool(&ignored);
  stream->ReadBool(&objectMotionBlur);
  stream->ReadLong(&ignored);
  stream->ReadReal(&motionBlurStrength);
  for (int32_t* flag : {&textures, &lensEffects, &autoLight, &depthOfField, &blackEdges, &noLight,
                        &activeObjectOnly}) {
    stream->ReadBool(flag);
  }
  stream->ReadBool(&ignored);
  stream->ReadBool(&ignored);
  for (float* real :
       {&filmAspectX, &filmAspectY, &pixelAspectX, &pixelAspectY, &filterStrength, &threshold}) {
    stream->ReadReal(real);
  }
  stream->ReadTime(&from);
  stream->ReadTime(&to);
  stream->ReadLong(&panorama);
  stream->ReadLong(&horizontalSteps);
  stream->ReadLong(&verticalSteps);
}

// The option block is read at its full 512 bytes even if the stored size is smaller, so the next
// group begins at a fixed distance. A rejected compressor is reset only after that, and glow and
// glowStrength keep what was read.
void RenderSettings::ReadLevel1(DataStream* stream) {
  stream->ReadBool(&glow);
  stream->ReadReal(&glowStrength);
  stream->ReadLong(&compressor.platform);
  stream->ReadLong(&compressor.size);
  stream->ReadBytes(compressor.options, kCompressorOptionsSize);
  // Option blocks of another platform's movie writer must never reach ours; a
  // size outside the block is no valid choice either.
  if (stream->GetError() || compressor.platform != GetPlatformKind() || compressor.size < 0 ||
      compressor.size > kCompressorOptionsSize) {
    ResetCompressor(compressor);
  }
}

int32_t RenderSettings::Read(DataStream* stream, int32_t level) {
  // A negative level leaves both the stream and the settings untouched.
  if (level < 0) return 1;
  ReadLevel0(stream);
  if (level >= 1) ReadLevel1(stream);
  // Records below this level keep the panorama angles set by the constructor.
  if (level >= 2) {
    for (float* real : {&horizontalFrom, &horizontalTo, &verticalFrom, &verticalTo})
      stream->ReadReal(real);
    stream->ReadBool(&volumetricLighting);
  }
  if (level >= 3) {
    stream->ReadBool(&protocolFile);
    stream->ReadLong(&sceneMotionBlur);
  }
  if (level >= 4) stream->ReadBool(&cancelIfTextureError);
  // Also returned after a failed read, so a caller has to ask the stream for the error.
  return 1;
}

void RenderSettings::WriteLevel0(DataStream* stream) const {
  stream->WriteLong(renderMode);
  for (int32_t field : {width, height, resolutionPreset, frameRange, shadowDepth, shadow,
                        reflection, transparency, oversampling, rayDepth}) {
    stream->WriteLong(field);
  }
  stream->WriteLong(kStoredUnusedLong);
  stream->WriteLong(antialiasing);
  stream->WriteLong(fieldRendering);
  stream->WriteLong(frameRate);
  WritePath(stream, picturePath);
  WritePath(stream, externalPath);
  for (int32_t field :
       {format, colours, filter, filmFormat, nameFormat, alphaChannel, depthChannel}) {
    stream->WriteLong(field);
  }
  stream->WriteBool(0);
  stream->WriteBool(objectMotionBlur);
  stream->WriteLong(kStoredUnusedMotionLong);
  stream->WriteReal(motionBlurStrength);
  for (int32_t flag :
       {textures, lensEffects, autoLight, depthOfField, blackEdges, noLight, activeObjectOnly}) {
    stream->WriteBool(flag);
  }
  stream->WriteBool(0);
  stream->WriteBool(0);
  for (float real :
       {filmAspectX, filmAspectY, pixelAspectX, pixelAspectY, filterStrength, threshold}) {
    stream->WriteReal(real);
  }
  WriteTime(stream, from);
  WriteTime(stream, to);
  stream->WriteLong(panorama);
  stream->WriteLong(horizontalSteps);
  stream->WriteLong(verticalSteps);
}

// Puts out levels 0 to 4 in one go, so the result has to be read back with level 4, the value of
// GetVersion.
void RenderSettings::Write(DataStream* stream) const {
  WriteLevel0(stream);
  stream->WriteBool(glow);
  stream->WriteReal(glowStrength);
  stream->WriteLong(compressor.platform);
  stream->WriteLong(compressor.size);
  stream->WriteBytes(compressor.options, kCompressorOptionsSize);
  for (float real : {horizontalFrom, horizontalTo, verticalFrom, verticalTo})
    stream->WriteReal(real);
  stream->WriteBool(volumetricLighting);
  stream->WriteBool(protocolFile);
  stream->WriteLong(sceneMotionBlur);
  stream->WriteBool(cancelIfTextureError);
}

int32_t ComputeFrameHeight(int32_t filmFormat, int32_t width, int32_t height, float filmAspectX,
                           float filmAspectY) {
  if (filmFormat == 0) return height;
  // Keeps the division away from zero. Negative aspects pass, and give a negative height: 640 wide
  // at -4 to 3 is -480.
  if (std::fabs(filmAspectX) < 0.001f) return 0;
  // The comparison below is negated so that a NaN, which compares false, also gives 0.
  const double frame = double(width) * double(filmAspectY) / double(filmAspectX);
  // Garbage aspects from a file must not overflow the conversion.
  if (!(std::fabs(frame) < 2147483647.0)) return 0;
  // The fraction is dropped: 641 wide at 4 to 3 gives 480.75 and returns 480.
  return int32_t(frame);
}

}  // namespace vorlan
