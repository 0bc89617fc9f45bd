#pragma once
// Everything one render needs to know: output, resolution, frame range, quality,
// effects and panorama movies. Copied whole by render jobs and document copies;
// stored in five levels, each adding fields at the end.
#include <cstdint>

#include "scene/time.h"

namespace vorlan {

class DataStream;

inline constexpr int32_t kRenderPathLength = 256;
inline constexpr int32_t kCompressorOptionsSize = 512;

// The movie compressor choice, meaningful only on the platform kind that made it.
struct CompressorOptions {
  int32_t platform = 0;
  int32_t size = 0;
  uint8_t options[kCompressorOptionsSize] = {};
};

class RenderSettings {
 public:
  RenderSettings();

  static int32_t GetVersion() { return 4; }
  // Reads the groups up to the level; nothing for a negative level. 1.
  int32_t Read(DataStream* stream, int32_t level);
  // Every level.
  void Write(DataStream* stream) const;

  char picturePath[kRenderPathLength] = {};
  char externalPath[kRenderPathLength] = {};
  int32_t width = 320;
  int32_t height = 240;
  int32_t resolutionPreset = 3;
  int32_t frameRange = 1;
  int32_t shadowDepth = 6;
  int32_t shadow = 0;
  int32_t reflection = 1;
  int32_t transparency = 1;
  int32_t oversampling = 0;
  int32_t rayDepth = 6;
  int32_t unused = 0;
  int32_t antialiasing = 0;
  int32_t fieldRendering = 0;
  int32_t frameRate = 30;
  int32_t renderMode = 3;
  int32_t format = 0;
  int32_t colours = 3;
  int32_t filter = 0;
  int32_t filmFormat = 0;
  int32_t nameFormat = 0;
  int32_t sceneMotionBlur = 0;
  int32_t alphaChannel = 0;
  int32_t depthChannel = 0;
  int32_t textures = 1;
  int32_t lensEffects = 1;
  int32_t autoLight = 1;
  int32_t depthOfField = 1;
  int32_t blackEdges = 1;
  int32_t noLight = 0;
  int32_t activeObjectOnly = 0;
  int32_t protocolFile = 0;
  float pixelAspectX = 1.0f;
  float pixelAspectY = 1.0f;
  float filterStrength = 1.0f;
  float threshold = 0.15f;
  float filmAspectX = 4.0f;
  float filmAspectY = 3.0f;
  int32_t objectMotionBlur = 1;
  int32_t glow = 1;
  int32_t volumetricLighting = 1;
  int32_t cancelIfTextureError = 1;
  float glowStrength = 1.0f;
  float motionBlurStrength = 1.0f;
  Time from;
  Time to;
  CompressorOptions compressor;
  int32_t panorama = 0;
  int32_t horizontalSteps = 36;
  int32_t verticalSteps = 3;
  float horizontalFrom = 0.0f;
  float horizontalTo = 0.0f;
  float verticalFrom = 0.0f;
  float verticalTo = 0.0f;

 private:
  void ReadLevel0(DataStream* stream);
  void ReadLevel1(DataStream* stream);
  void WriteLevel0(DataStream* stream) const;
};

// Height of the rendered picture: unchanged for the automatic film format (0),
// else derived from the width and the film aspect (0 for an aspect x near 0).
int32_t ComputeFrameHeight(int32_t filmFormat, int32_t width, int32_t height, float filmAspectX,
                           float filmAspectY);

}  // namespace vorlan
