/*
 * Gives scripts a picture they can draw on, load, save and show. The constructor builds a Bitmap
 * in a record the instance owns and keeps the pen beside it as member 1; finalize releases the
 * record. A method wraps its arguments in an ApiCall, fetches the picture through GetScriptBitmap
 * and answers nil or 0 when there is none, so calls after finalize still get an answer.
 */
#include "script_api/bitmap_class.h"

#include <new>

#include "platform/bitmaps/bitmap.h"
#include "platform/math/color.h"
#include "platform/os/memory.h"
#include "platform/os/thread.h"
#include "scene/documents/application.h"
#include "script_api/api_call.h"

namespace vorlan {

namespace {

constexpr const char* kBitmapClass = "Bitmap";
// Sides beyond this would make pictures no script needs, and sizes near the
// 32-bit limits.
constexpr int32_t kMaxSide = 16384;
// Just under 256, so that cutting to whole numbers spreads 0..1 over 0..255: 1.0 gives 255.99 and
// then 255, 0.5 gives 127.995 and then 127.
constexpr float kPenScale = 255.99f;
constexpr int32_t kTitleLength = 256;

// FORMAT_PICT carries the BMP value, so a script that asks for PICT gets a BMP file.
constexpr ScriptConstantRow kFormatConstants[] = {
    {"FORMAT_TIFF", FORMAT_TIFF},   {"FORMAT_TGA", FORMAT_TARGA}, {"FORMAT_BMP", FORMAT_BMP},
    {"FORMAT_PICT", FORMAT_BMP},    {"FORMAT_IFF", FORMAT_IFF},   {"FORMAT_JPEG1", FORMAT_JPEG},
    {"FORMAT_JPEG2", FORMAT_JPEG2},
};

bool IsPictureDepth(int32_t depth) {
  for (int32_t d : {1, 4, 8, 16, 24, 32})
    if (depth == d) return true;
  return false;
}

Bitmap* This(const ApiCall& c, int32_t count) {
  c.Count(count);
  return GetScriptBitmap(c.Arg(0));
}

// The pen as whole colour components.
void PenOf(const ApiCall& c, int32_t* r, int32_t* g, int32_t* b) {
  Vector pen;
  if (const ScriptValue* cell = c.Arg(0).GetMember(1)) cell->GetVector(&pen);
  *r = int32_t(pen.x);
  *g = int32_t(pen.y);
  *b = int32_t(pen.z);
}

// A freed picture has width and height 0, so no point lies inside it and the drawing calls refuse.
bool Inside(const Bitmap* map, int32_t x, int32_t y) {
  return x >= 0 && x < map->width && y >= 0 && y < map->height;
}

// The Bitmap was built by placement new in the record, so the destructor is run by hand before the
// memory goes back.
void ReleaseBitmap(void* record) {
  static_cast<Bitmap*>(record)->~Bitmap();
  MemFree(record);
}

void Constructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(4);
  const int32_t width = c.Number(1), height = c.Number(2), depth = c.Number(3);
  ScriptValue* pen = c.Arg(0).GetMember(1);
  if (pen == nullptr || width < 1 || width > kMaxSide || height < 1 || height > kMaxSide ||
      !IsPictureDepth(depth))
    return c.ReturnNil();
  void* record = NewOwnedMember(c.Arg(0), sizeof(Bitmap), kBitmapMemoryTag);
  if (record == nullptr) return c.ReturnNil();
  auto* map = new (record) Bitmap();
  // Init can still refuse sizes within the limits: 16384 x 16384 at 32 bits needs 1 GiB. The
  // member is cleared after the release, so that the instance no longer points at the freed
  // record.
  if (map->Init(width, height, depth) != 1) {
    ReleaseBitmap(record);
    ClearNativeMember(c.Arg(0));
    return c.ReturnNil();
  }
  pen->SetVector(0.0f, 0.0f, 0.0f);
  c.Return(c.Arg(0));
}

void Finalize(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  FinalizeOwned(e, sp, argc, ReleaseBitmap);
}

template <int32_t Bitmap::*Field>
void GetSize(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Bitmap* map = This(c, 1);
  if (map == nullptr) return c.ReturnNil();
  c.ReturnLong(map->*Field);
}

void GetColor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Bitmap* map = This(c, 3);
  const int32_t x = c.Number(1), y = c.Number(2);
  if (map == nullptr || !Inside(map, x, y)) return c.ReturnNil();
  Vector colour;
  map->GetColor(&colour, x, y);
  c.ReturnVector(colour);
}

// A failed load leaves the picture freed.
void Load(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Bitmap* map = This(c, 3);
  c.Instance(1, "file");
  const int32_t frame = c.Number(2);
  if (map == nullptr) return c.ReturnLong(0);
  // The old picture goes before the path is resolved, so a path that cannot be used empties it
  // too. The Bitmap itself stays, and its width then reads 0, not nil.
  map->Free();
  char path[kScriptPathLength];
  if (!c.FilePath(1, path)) return c.ReturnLong(0);
  c.ReturnLong(map->Load(path, frame, nullptr) == 1 ? 1 : 0);
}

void Save(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Bitmap* map = This(c, 6);
  c.Instance(1, "file");
  const int32_t depth = c.Number(2), a = c.Number(3), b = c.Number(4), format = c.Number(5);
  char path[kScriptPathLength];
  if (map == nullptr || !c.FilePath(1, path)) return c.ReturnLong(0);
  // b sets bit 0 and a sets bit 2, whatever their nonzero value: a = 3, b = 0 gives 4, and both
  // set give 5.
  const int32_t option = (b != 0 ? 1 : 0) + (a != 0 ? 4 : 0);
  c.ReturnLong(map->Save(path, depth, option, format) == 1 ? 1 : 0);
}

void SetPen(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Bitmap* map = This(c, 2);
  const Vector colour = c.Vec(1);
  ScriptValue* pen = c.Arg(0).GetMember(1);
  if (map == nullptr || pen == nullptr) return c.ReturnLong(0);
  Vector clamped;
  // Clamping comes before the scale, so vector(2, -1, 0.5) is stored as 255.99, 0, 127.995.
  ClampColor(clamped, colour.x, colour.y, colour.z);
  pen->SetVector(clamped.x * kPenScale, clamped.y * kPenScale, clamped.z * kPenScale);
  c.ReturnLong(1);
}

// The drawing methods take Points corners or ends; one outside the picture
// answers 0 and draws nothing.
template <int32_t Points,
          void (*Draw)(Bitmap* map, const int32_t* xy, int32_t r, int32_t g, int32_t b)>
void DrawMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // Each point brings two numbers on top of the instance, so a rectangle or line takes 5 arguments
  // and a pixel 3.
  Bitmap* map = This(c, 1 + 2 * Points);
  int32_t xy[2 * Points];
  for (int32_t i = 0; i < 2 * Points; ++i) xy[i] = c.Number(1 + i);
  if (map == nullptr) return c.ReturnLong(0);
  for (int32_t i = 0; i < Points; ++i)
    if (!Inside(map, xy[2 * i], xy[2 * i + 1])) return c.ReturnLong(0);
  int32_t r, g, b;
  PenOf(c, &r, &g, &b);
  Draw(map, xy, r, g, b);
  c.ReturnLong(1);
}

void Fill(Bitmap* map, const int32_t* xy, int32_t r, int32_t g, int32_t b) {
  map->FillRect(xy[0], xy[1], xy[2], xy[3], r, g, b, nullptr, 0, 0, 0, 0);
}

void Pixel(Bitmap* map, const int32_t* xy, int32_t r, int32_t g, int32_t b) {
  map->SetPixel(xy[0], xy[1], r, g, b);
}

// Unlike Fill and Pixel, the native line takes its colour from the bitmap's own pen, which has to
// be set first.
void Line(Bitmap* map, const int32_t* xy, int32_t r, int32_t g, int32_t b) {
  map->SetPen(r, g, b);
  map->Line(xy[0], xy[1], xy[2], xy[3]);
}

// A window function: only the GUI thread shows pictures.
void ShowBitmap(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(2);
  // A free function can be handed any value as argument 0, so its class is checked here before the
  // native member is read.
  c.Instance(0, kBitmapClass);
  c.Type(1, SV_STRING);
  Bitmap* map = GetScriptBitmap(c.Arg(0));
  if (map == nullptr || map->pixels == nullptr || !IsGuiThread()) return c.ReturnLong(0);
  char title[kTitleLength];
  CopyScriptText(title, sizeof title, c.Arg(1));
  c.ReturnLong(ShowPictureInOutput(map, title) ? 1 : 0);
}

}  // namespace

Bitmap* GetScriptBitmap(const ScriptValue& instance) {
  return static_cast<Bitmap*>(GetNativeMember(instance));
}

int32_t RegisterBitmapClass(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kFormatConstants)) return 0;
  ScriptClass* cls = RegisterScriptClass(engine, kBitmapClass, nullptr);
  if (cls == nullptr) return 0;
  const ScriptMethodRow lifecycle[] = {{"constructor", Constructor}, {"finalize", Finalize}};
  const ScriptMethodRow methods[] = {
      {"GetWidth", GetSize<&Bitmap::width>},
      {"GetHeight", GetSize<&Bitmap::height>},
      {"GetDepth", GetSize<&Bitmap::depth>},
      {"GetColor", GetColor},
      {"Load", Load},
      {"Save", Save},
      {"SetPen", SetPen},
      {"SetClear", DrawMethod<2, Fill>},
      {"SetPixel", DrawMethod<1, Pixel>},
      {"SetLine", DrawMethod<2, Line>},
  };
  const ScriptFunctionRow show[] = {{"ShowBitmap", ShowBitmap}};
  // map has to be registered before pen: the native pointer is read from member 0 and the pen from
  // member 1.
  return RegisterScriptMethods(engine, cls, lifecycle) &&
         RegisterScriptMember(engine, "map", cls, SE_MEMBER_PRIVATE) &&
         RegisterScriptMember(engine, "pen", cls, SE_MEMBER_PRIVATE) &&
         RegisterScriptMethods(engine, cls, methods) && RegisterScriptFunctions(engine, show);
}

}  // namespace vorlan
