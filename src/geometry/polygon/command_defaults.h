#pragma once
// The run-wide default parameters of the create commands. Each record starts
// with the name the created object gets (from the string table) and is filled
// once before any command runs; the parameter dialogs edit it in place, so a
// value chosen there stays the default until the program ends. Never saved.
#include <cstdint>

namespace vorlan {

inline constexpr int32_t kCommandNameLength = 32;
inline constexpr int32_t kReliefPathLength = 256;

struct CommandDefaults {
  char name[kCommandNameLength] = {};
};

struct FractalDefaults : CommandDefaults {
  int32_t subdivisions;
  float length;
  float height;
  float startValue;  // a fraction, shown in percent
};

struct FigureDefaults : CommandDefaults {
  float size;
};

// Triangle, Pyramid and Rectangle.
struct WidthHeightDefaults : CommandDefaults {
  float width;
  float height;
};

struct PlaneDefaults : CommandDefaults {
  float width;
  float depth;
  int32_t widthSegments;
  int32_t depthSegments;
};

struct ConeDefaults : CommandDefaults {
  float radius;
  float height;
  int32_t segments;
  int32_t base;
};

struct TorusDefaults : CommandDefaults {
  float ringRadius;
  float pipeRadius;
  int32_t ringSegments;
  int32_t pipeSegments;
};

// Disc and Sphere.
struct RadiusSegmentsDefaults : CommandDefaults {
  float radius;
  int32_t segments;
};

struct CubeDefaults : CommandDefaults {
  float edgeLength;
  int32_t separateSurfaces;
};

struct CuboidDefaults : CommandDefaults {
  float x;
  float y;
  float z;
};

struct CylinderDefaults : CommandDefaults {
  int32_t segments;
  float radius;
  float height;
  int32_t caps;
};

struct ReliefMapDefaults : CommandDefaults {
  float width;
  float height;
  char picturePath[kReliefPathLength];
  int32_t factor;
  void* previewChannel;  // the material channel the dialog previews, set while it runs
};

extern FractalDefaults fractalDefaults;
extern FigureDefaults figureDefaults;
extern WidthHeightDefaults triangleDefaults;
extern PlaneDefaults planeDefaults;
extern ConeDefaults coneDefaults;
extern WidthHeightDefaults pyramidDefaults;
extern TorusDefaults torusDefaults;
extern RadiusSegmentsDefaults discDefaults;
extern WidthHeightDefaults rectangleDefaults;
extern CubeDefaults cubeDefaults;
extern CuboidDefaults cuboidDefaults;
extern CylinderDefaults cylinderDefaults;
extern CommandDefaults emptyDefaults;
extern ReliefMapDefaults reliefMapDefaults;
extern RadiusSegmentsDefaults sphereDefaults;

// Start values and name of each record.
void FillFractalDefaults(FractalDefaults* record);
void FillFigureDefaults(FigureDefaults* record);
void FillTriangleDefaults(WidthHeightDefaults* record);
void FillPlaneDefaults(PlaneDefaults* record);
void FillConeDefaults(ConeDefaults* record);
void FillPyramidDefaults(WidthHeightDefaults* record);
void FillTorusDefaults(TorusDefaults* record);
void FillDiscDefaults(RadiusSegmentsDefaults* record);
void FillRectangleDefaults(WidthHeightDefaults* record);
void FillCubeDefaults(CubeDefaults* record);
void FillCuboidDefaults(CuboidDefaults* record);
void FillCylinderDefaults(CylinderDefaults* record);
void FillEmptyDefaults(CommandDefaults* record);
void FillReliefMapDefaults(ReliefMapDefaults* record);
void FillSphereDefaults(RadiusSegmentsDefaults* record);

// Every record above, in this order, then the solids' (solid_defaults.h).
void FillCommandDefaults();

}  // namespace vorlan
