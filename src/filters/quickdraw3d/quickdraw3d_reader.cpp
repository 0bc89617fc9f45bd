/*
 * Loads a QuickDraw 3D metafile, binary in either byte order or text, as a tree of scene objects
 * with materials. Read finds the form from the first bytes and runs one of two loops, which find
 * each object's type and pass it to Dispatch. Dispatch works on two stacks, groups with their
 * matrix and attributes and containers with their object, and on the attributes gathered last. The
 * first error stays in result; the read methods then return early and the loops end. New objects
 * hang below root, and only a load without errors hands them to the document.
 */
#include "filters/quickdraw3d/quickdraw3d_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "filters/kit/import_cleanup.h"
#include "filters/kit/progress_percent.h"
#include "filters/kit/written_points.h"
#include "filters/quickdraw3d/quickdraw3d_codes.h"
#include "geometry/object_centering.h"
#include "geometry/polygon/polygon_creation.h"
#include "geometry/polygon/polygon_object.h"
#include "materials/standard_material.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/color.h"
#include "platform/math/rotation.h"
#include "platform/os/file_system.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/path.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/element_factories.h"
#include "scene/files/file_context.h"
#include "scene/object_matrices.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

constexpr int32_t kBufferTag = 7504;
constexpr int32_t kTextBlock = 1000;
// The binary form has no tokens to give back, so it reads in larger blocks.
constexpr int32_t kBinaryBlock = 65536;
// The highest index of the group and the container stack; testing against it before a push keeps
// both depths below kQuickDraw3DStackSize.
constexpr int32_t kLastStackEntry = kQuickDraw3DStackSize - 1;
constexpr int32_t kFitAllPanes = 1;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Returns 0 for a word that isn't in the table, and ReadTextObjects then passes over the word.
int32_t KeywordCode(const char* token) {
  for (const Qd3dKeyword& keyword : kQd3dKeywords) {
    if (StrCompareNoCase(token, keyword.text) == 0) return keyword.code;
  }
  return 0;
}

// Objects whose contents follow as objects of their own.
bool ConsumesNothing(int32_t type) {
  // The binary loop doesn't call SkipRest after these types. It would jump over their children,
  // whose headers come next in the file.
  return type == QD3D_CONTAINER || type == QD3D_BEGIN_GROUP || type == QD3D_ATTRIBUTE_SET ||
         type == QD3D_PROXY_GROUP || type == QD3D_ORDERED_GROUP || type == QD3D_FACE_CAP_SET;
}

// Has to agree with BuildGeometry, which reads a type without a case of its own as a NURB patch.
// Types that fail this test, such as the torus, are skipped with their contents.
bool IsGeometry(int32_t type) {
  switch (type) {
    case QD3D_TRIGRID:
    case QD3D_LINE:
    case QD3D_POLYLINE:
    case QD3D_POLYGON:
    case QD3D_GENERAL_POLYGON:
    case QD3D_TRIANGLE:
    case QD3D_MESH:
    case QD3D_NURB_PATCH:
    case QD3D_BOX:
    case QD3D_ELLIPSOID:
    case QD3D_CYLINDER:
    case QD3D_CONE:
    case QD3D_DISK:
      return true;
    default:
      return false;
  }
}

// A vector of three times -1 stands for "not given"; one component that differs is enough to make
// it count as set.
bool IsSetVector(const Vector& v) {
  return v.x != -1.0f || v.y != -1.0f || v.z != -1.0f;
}

Vector Clamped(const Vector& v) {
  Vector out;
  return ClampColor(out, v.x, v.y, v.z);
}

// The static object lives until the program ends, so settings_ can keep its address.
const QuickDraw3DSettings& DefaultSettings() {
  static const QuickDraw3DSettings defaults;
  return defaults;
}

}  // namespace

bool QuickDraw3DAttributes::IsSet() const {
  // The highlight state doesn't count: a set that holds nothing else leads to no material.
  return IsSetVector(diffuseColor) || IsSetVector(specularColor) || IsSetVector(transparencyColor) ||
         specularControl != -1.0f || ambientCoefficient != -1.0f;
}

// The limit itself is already too far apart, and each component is tested on its own.
int32_t VectorsNearlyEqual(const Vector& a, const Vector& b, float epsilon) {
  return std::fabs(a.x - b.x) < epsilon && std::fabs(a.y - b.y) < epsilon && std::fabs(a.z - b.z) < epsilon;
}

QuickDraw3DReader::QuickDraw3DReader(FileContext* context) : context_(context) {}

QuickDraw3DReader::~QuickDraw3DReader() {
  // Read calls this at its end too, so it must bear a second call.
  FreeTriangleGroups();
  // Set only when the load stopped early; ArrangeRoot clears root before it passes the tree on,
  // which keeps the document's objects from being deleted here.
  if (root) root->Delete(1);
  if (file_) FileClose(file_);
  MemFree(buffer_);
}

void QuickDraw3DReader::SetError(FileResult code) {
  // Later errors are often just a result of the first, so they don't replace it.
  if (result == FILE_RESULT_OK) result = code;
}

void QuickDraw3DReader::ReportProgress() {
  if (progress_ && size_ > 0) ShowProgressPercent(progress_, float(position_), float(size_));
}

// The next block from the file position; a short read is a broken file.
int32_t QuickDraw3DReader::FillBuffer() {
  const int32_t block = textForm ? kTextBlock : kBinaryBlock;
  // Needs a used-up buffer: only then is position_, which counts the bytes handed out, also the
  // offset at which FileRead goes on. A text file of 2300 bytes comes in blocks of 1000, 1000 and
  // 300.
  const int32_t want = int32_t(std::min<int64_t>(block, size_ - position_));
  if (want <= 0 || FileRead(file_, buffer_, want) != want) {
    SetError(FILE_RESULT_STRUCTURE);
    return 0;
  }
  bufferFill_ = want;
  bufferAt_ = 0;
  // The text form reports once a block; the binary loop reports after each object instead.
  if (textForm) ReportProgress();
  return 1;
}

// 1 with a character, 0 at the end of the file, -1 after an error.
int32_t QuickDraw3DReader::ReadChar(char* out) {
  if (bufferAt_ == bufferFill_) {
    if (position_ >= size_) return 0;
    if (!FillBuffer()) return -1;
  }
  *out = buffer_[bufferAt_++];
  // Moves in step with bufferAt_, since the end of the file, the object limits and seeks are all
  // worked out from it.
  ++position_;
  pushedBack_ = 0;
  return 1;
}

int32_t QuickDraw3DReader::ReadBytes(void* out, int64_t count) {
  if (result != FILE_RESULT_OK) return 0;
  // The count must fit both the current object and the file. It is compared with what is left
  // before a byte is copied, so a false length can't make the loop run into the next object.
  if (count < 0 || count > objectEnd_ - position_ || count > size_ - position_) {
    SetError(FILE_RESULT_STRUCTURE);
    return 0;
  }
  auto* target = static_cast<uint8_t*>(out);
  while (count > 0) {
    // One value may straddle two blocks; the copy then goes on in the fresh one.
    if (bufferAt_ == bufferFill_ && !FillBuffer()) return 0;
    const int32_t take = int32_t(std::min<int64_t>(count, bufferFill_ - bufferAt_));
    std::memcpy(target, buffer_ + bufferAt_, size_t(take));
    bufferAt_ += take;
    position_ += take;
    target += take;
    count -= take;
  }
  return 1;
}

// Gives a word, "(" or ")" in token_. At the end of the file the token is empty but the return is
// still 1, as 0 means an error, so callers that loop must test for both. Blanks separate words,
// and "#" starts a comment that runs to the end of the line.
int32_t QuickDraw3DReader::ReadToken() {
  int32_t n = 0;
  token_[0] = 0;
  if (result != FILE_RESULT_OK) return 0;
  while (n < kQuickDraw3DTokenSize - 1) {
    char c = 0;
    const int32_t got = ReadChar(&c);
    if (got < 0) return 0;
    if (got == 0) break;
    if (inComment_) {
      if (c == '\r' || c == '\n') inComment_ = 0;
      continue;
    }
    if (c == '#') {
      inComment_ = 1;
      continue;
    }
    if (IsBlank(c)) {
      if (n > 0) break;
      continue;
    }
    if (c == '(' || c == ')') {
      if (n > 0) {
        // The parenthesis ends the word and must come back as the next token: "1.5)" gives "1.5",
        // then ")". Stepping back one place works because the character has just been taken from
        // this very buffer.
        --bufferAt_;
        --position_;
        pushedBack_ = 1;
        break;
      }
      token_[n++] = c;
      break;
    }
    token_[n++] = c;
  }
  token_[n] = 0;
  // The depth changes when a parenthesis is delivered, not when it is put back, so each is counted
  // once.
  if (n == 1 && token_[0] == '(') ++parenDepth_;
  if (n == 1 && token_[0] == ')') --parenDepth_;
  return 1;
}

// Returns 0 after an error, which is also a valid value, so callers have to look at result before
// they rely on it.
int32_t QuickDraw3DReader::ReadLong() {
  int32_t value = 0;
  if (textForm) {
    if (ReadToken() && !TextToLong(token_, &value)) {
      SetError(FILE_RESULT_STRUCTURE);
      value = 0;
    }
    return result == FILE_RESULT_OK ? value : 0;
  }
  uint8_t b[4];
  if (!ReadBytes(b, 4)) return 0;
  // Puts the value together by the file's byte order, whatever the machine's own. The bytes 00 00
  // 00 10 give 16 in a big-endian file, as 10 00 00 00 do in a little-endian one; type codes come
  // out alike in both for the same reason.
  const uint32_t u = littleEndian ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                                  : uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  return int32_t(u);
}

// Stops at the first bad token and leaves the rest of the array as it was.
void QuickDraw3DReader::ReadTextReals(float* out, int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    if (!ReadToken()) return;
    if (!TextToReal(token_, &out[i])) {
      SetError(FILE_RESULT_STRUCTURE);
      return;
    }
  }
}

void QuickDraw3DReader::ReadReals(float* out, int64_t count) {
  if (textForm) {
    ReadTextReals(out, count);
    return;
  }
  // The raw bytes go straight into the caller's array and are converted in place. That works
  // because each value is complete in u before its own four bytes are overwritten.
  if (!ReadBytes(out, count * 4)) return;
  auto* bytes = reinterpret_cast<uint8_t*>(out);
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* b = bytes + 4 * i;
    const uint32_t u = littleEndian ? uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24
                                    : uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    std::memcpy(&out[i], &u, 4);
  }
}

// In the binary form this passes over the given number of bytes. The text form ignores the size
// and reads up to the ")" of the level that is open: for "1 ( 2 ) )" the depth goes 1, 2, 1, 0.
void QuickDraw3DReader::SkipObject(int64_t size) {
  if (result != FILE_RESULT_OK) return;
  if (!textForm) {
    if (size <= 0) return;
    if (size > size_ - position_) {
      SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    const int64_t inBuffer = bufferFill_ - bufferAt_;
    if (size <= inBuffer) {
      bufferAt_ += int32_t(size);
    } else {
      // Emptying the buffer makes the next read fill it from the new file position; otherwise old
      // bytes would be taken for those after the gap.
      bufferAt_ = bufferFill_ = 0;
      if (FileSeek(file_, int32_t(position_ + size), 0) < 0) SetError(FILE_RESULT_READ);
    }
    position_ += size;
    return;
  }
  // The level open at the call, with everything nested in it.
  int32_t depth = 1;
  while (depth > 0) {
    if (!ReadToken()) return;
    // The file ended with the level still open; without this test the loop would never finish.
    if (token_[0] == 0) {
      SetError(FILE_RESULT_STRUCTURE);
      return;
    }
    if (std::strcmp(token_, "(") == 0) ++depth;
    else if (std::strcmp(token_, ")") == 0) --depth;
  }
}

void QuickDraw3DReader::SkipRest() {
  // The text form has no object end in bytes; ReadTextObjects uses the parentheses for this.
  if (textForm || result != FILE_RESULT_OK) return;
  if (position_ > objectEnd_) SetError(FILE_RESULT_STRUCTURE);
  else SkipObject(objectEnd_ - position_);
}

// Checks a count of four-byte values against the data that is left before anything is read. In the
// text form the last value needs no separator, hence the + 1: nine characters can hold five
// values, as in "1 2 3 4 5".
int32_t QuickDraw3DReader::ValuesFit(int64_t count) {
  if (result != FILE_RESULT_OK) return 0;
  // A text value takes a character and a separator at least.
  const bool fits = count >= 0 && (textForm ? count <= (size_ - position_ + 1) / 2 : count * 4 <= objectEnd_ - position_);
  if (!fits) SetError(FILE_RESULT_STRUCTURE);
  return fits ? 1 : 0;
}

// The buffer behind out must hold 32 characters. The number goes up with each call, so names don't
// repeat within a load.
void QuickDraw3DReader::NextPartName(char* out) {
  std::snprintf(out, 32, "Part %li", long(partNumber_++));
}

void QuickDraw3DReader::LinkObject(SceneObject* object) {
  // Appending after the last object keeps the order of the file; only the first goes directly
  // under root.
  if (lastInserted_) object->InsertAfter(lastInserted_);
  else object->InsertUnder(root);
  lastInserted_ = object;
}

Material* QuickDraw3DReader::MakeMaterial(const QuickDraw3DAttributes& a) {
  // The raw bytes of the attributes are the key, so equal sets share one material without building
  // it again. This needs a struct of plain values: with a pointer in it, the key would depend on
  // an address.
  const std::string key(reinterpret_cast<const char*>(&a), sizeof a);
  const auto known = materialMemo_.find(key);
  if (known != materialMemo_.end()) return known->second;
  Material* material = BuildMaterial(a);
  if (material) materialMemo_.emplace(key, material);
  return material;
}

Material* QuickDraw3DReader::BuildMaterial(const QuickDraw3DAttributes& a) {
  auto* m = static_cast<StandardMaterial*>(AllocMaterial(MATERIAL_STANDARD));
  if (!m) {
    SetError(FILE_RESULT_MEMORY);
    return nullptr;
  }
  // A highlight state of 0 switches off both specular values, even when the file gives them.
  const bool highlightOn = a.highlightState != 0;
  const bool specularColor = highlightOn && IsSetVector(a.specularColor);
  const bool specularControl = highlightOn && a.specularControl != -1.0f;
  const bool ambient = a.ambientCoefficient != -1.0f;

  m->used[CHANNEL_COLOR] = IsSetVector(a.diffuseColor) || ambient ? 1 : 0;
  Vector color = Clamped(a.diffuseColor);
  if (ambient) {
    Vector lit;
    // The ambient coefficient brightens the colour by a factor: 0.5 with a coefficient of 0.2
    // becomes 0.5 * 1.2 = 0.6. The product can leave the colour range, so it is clamped again.
    color = Clamped(VectorMulReal(lit, color, a.ambientCoefficient + 1.0f));
  }
  if (m->used[CHANNEL_COLOR]) m->color.col = color;

  m->used[CHANNEL_TRANSPARENCY] = IsSetVector(a.transparencyColor) ? 1 : 0;
  if (m->used[CHANNEL_TRANSPARENCY]) m->transparency.col = Clamped(a.transparencyColor);

  m->used[CHANNEL_HIGHLIGHT] = specularColor || specularControl ? 1 : 0;
  if (specularColor) {
    m->highlightColor.col = Clamped(a.specularColor);
    // A highlight within 0.01 of white in each component doesn't switch the colour channel on.
    if (!VectorsNearlyEqual(m->highlightColor.col, Vector(1.0f, 1.0f, 1.0f), 0.01f))
      m->used[CHANNEL_HIGHLIGHT_COLOR] = 1;
  }
  // A higher control value gives a narrower highlight: 30 gives 1 - 0.6 = 0.4. Values up to 20 end
  // at the upper limit of 0.6, those from 45 on at the lower limit of 0.1.
  if (specularControl) m->highlight.width = std::clamp(1.0f - 0.02f * a.specularControl, 0.1f, 0.6f);

  char name[64];
  // Names the material by its colour in percent; the cast cuts off decimals, so 0.5 is added to
  // round. (1, 0.5, 0) becomes "100-50-0".
  std::snprintf(name, sizeof name, "%li-%li-%li", long(m->color.col.x * 100.0f + 0.5f),
                long(m->color.col.y * 100.0f + 0.5f), long(m->color.col.z * 100.0f + 0.5f));
  m->SetName(name);
  // The first equal one, found by the content's hash.
  if (Material* other = document_->FindEqualMaterial(m)) {
    // The new material isn't in the document yet, so it can simply be deleted.
    delete m;
    return other;
  }
  document_->InsertMaterial(m, nullptr, 0);
  return m;
}

void QuickDraw3DReader::ReadAttribute(int32_t type) {
  float values[3] = {0.0f, 0.0f, 0.0f};
  int32_t state = 0;
  const bool isColor = type == QD3D_DIFFUSE_COLOR || type == QD3D_SPECULAR_COLOR || type == QD3D_TRANSPARENCY_COLOR;
  // The state is the one attribute stored as an integer; the others are one real or, for colours,
  // three.
  if (type == QD3D_HIGHLIGHT_STATE) {
    state = ReadLong();
  } else if (ValuesFit(isColor ? 3 : 1)) {
    ReadReals(values, isColor ? 3 : 1);
  }
  // The values are read in any case, to move past them, but count only when the innermost
  // container is an attribute set.
  if (result != FILE_RESULT_OK || containerDepth_ < 0 || containers_[containerDepth_].type != QD3D_ATTRIBUTE_SET)
    return;
  const Vector color(values[0], values[1], values[2]);
  switch (type) {
    case QD3D_DIFFUSE_COLOR:
      attributes_.diffuseColor = color;
      break;
    case QD3D_SPECULAR_COLOR:
      attributes_.specularColor = color;
      break;
    case QD3D_TRANSPARENCY_COLOR:
      // Held as the amount of transparency: black is opaque.
      attributes_.transparencyColor = Vector(1.0f - color.x, 1.0f - color.y, 1.0f - color.z);
      break;
    case QD3D_SPECULAR_CONTROL:
      attributes_.specularControl = values[0];
      break;
    case QD3D_AMBIENT_COEFFICIENT:
      attributes_.ambientCoefficient = values[0];
      break;
    default:
      attributes_.highlightState = state;
      break;
  }
}

void QuickDraw3DReader::ReadTransform(int32_t type) {
  float v[16] = {};
  const int32_t count = type == QD3D_MATRIX ? 16 : 3;
  if (!ValuesFit(count)) return;
  ReadReals(v, count);
  // Only transforms outside containers act on the group; inside one they are read and dropped.
  if (result != FILE_RESULT_OK || containerDepth_ != -1) return;
  Matrix m;
  if (type == QD3D_MATRIX) {
    // The 16 values come row by row. The last row holds the offset, which the Matrix constructor
    // takes first, and the fourth value of each row is dropped.
    m = Matrix(Vector(v[12], v[13], v[14]), Vector(v[0], v[1], v[2]), Vector(v[4], v[5], v[6]),
               Vector(v[8], v[9], v[10]));
  } else if (type == QD3D_TRANSLATE) {
    MatrixTranslation(m, Vector(v[0], v[1], v[2]));
  } else {
    MatrixScaling(m, Vector(v[0], v[1], v[2]));
  }
  Matrix& g = groups_[groupDepth_].matrix;
  // Changes the group's own matrix, so the transform holds for what follows in this group and in
  // groups opened within it, but not for objects already built.
  MatrixMul(g, g, m);
}

void QuickDraw3DReader::ReadCapFlags() {
  int32_t flags = 0;
  if (!textForm) {
    flags = ReadLong();
  } else {
    // Other words, such as a "|" between the two names, are passed over: "Top | Bottom" gives 3.
    // The loop also takes the closing ")", so the caller has nothing left to skip.
    while (ReadToken() && token_[0] != 0 && std::strcmp(token_, ")") != 0) {
      if (StrCompareNoCase(token_, "TOP") == 0) flags |= 1;
      else if (StrCompareNoCase(token_, "BOTTOM") == 0) flags |= 2;
    }
  }
  if (result == FILE_RESULT_OK) MakeCaps(flags);
}

void QuickDraw3DReader::OpenContainer() {
  // An outermost container starts from the group's attributes, so that those of the object before
  // it don't carry over. Nested ones go on with the set already gathered.
  if (containerDepth_ == -1) attributes_ = groups_[groupDepth_].attributes;
  if (containerDepth_ >= kLastStackEntry) return;
  ++containerDepth_;
  // The type starts as 0, and the first attribute set or geometry inside decides what the
  // container is.
  containers_[containerDepth_] = QuickDraw3DContainer{};
  // The binary loop closes the container once the position reaches this offset; in the text form
  // its ")" does so.
  if (!textForm) containers_[containerDepth_].end = objectEnd_;
}

// Needs an open container, which both callers check. An attribute set with no container around it
// becomes the default of the group; one within a geometry's container gives that object its
// material.
void QuickDraw3DReader::CloseContainer() {
  const QuickDraw3DContainer& c = containers_[containerDepth_];
  if (c.type == QD3D_ATTRIBUTE_SET && attributes_.IsSet()) {
    if (containerDepth_ == 0) {
      groups_[groupDepth_].attributes = attributes_;
    } else if (containers_[containerDepth_ - 1].type == QD3D_MESH) {
      SceneObject* object = containers_[containerDepth_ - 1].object;
      Material* material = MakeMaterial(attributes_);
      if (object && material && !object->SetTextureMaterial(material)) SetError(FILE_RESULT_MEMORY);
      // A triangle yields no object at this point, so its material is kept aside.
      if (!object) pendingMaterial_ = material;
    }
  }
  --containerDepth_;
}

void QuickDraw3DReader::HandleGeometry(int32_t type) {
  QuickDraw3DGroup& group = groups_[groupDepth_];
  // A proxy group holds several forms of the same thing, so just the first one that loads is used.
  // The unread data is skipped by the calling loop.
  if (group.proxy && group.madeObject) return;
  SceneObject* object = BuildGeometry(type, group.matrix);
  if (result != FILE_RESULT_OK) {
    // The object isn't linked below root yet, so nothing else would free it.
    if (object) object->Delete(1);
    return;
  }
  group.madeObject = 1;
  if (containerDepth_ == -1) attributes_ = group.attributes;
  if (object) {
    LinkObject(object);
    if (attributes_.IsSet()) {
      Material* material = MakeMaterial(attributes_);
      if (material && !object->SetTextureMaterial(material)) SetError(FILE_RESULT_MEMORY);
    }
  } else if (type == QD3D_TRIANGLE && attributes_.IsSet()) {
    pendingMaterial_ = MakeMaterial(attributes_);
  }
  // The first geometry claims the container, and an attribute set nested in it then finds its
  // object here.
  if (containerDepth_ >= 0 && containers_[containerDepth_].type == 0) {
    containers_[containerDepth_].type = QD3D_MESH;
    containers_[containerDepth_].object = object;
  }
}

SceneObject* QuickDraw3DReader::BuildGeometry(int32_t type, const Matrix& g) {
  switch (type) {
    case QD3D_MESH:
      return ReadMesh(g);
    case QD3D_TRIGRID:
      return ReadTriGrid(g);
    case QD3D_POLYGON:
      return ReadPolygon(0, g);
    case QD3D_GENERAL_POLYGON:
      return ReadPolygon(1, g);
    case QD3D_POLYLINE:
      return ReadPolyLine(g);
    case QD3D_LINE:
      return ReadLine(g);
    case QD3D_TRIANGLE:
      ReadTriangle(g);
      // Triangles return no object and no error; FinishTriangles deals with them after the whole
      // file is read.
      return nullptr;
    case QD3D_BOX:
      return ReadBox(g);
    case QD3D_CYLINDER:
      return ReadCylinder(g);
    case QD3D_CONE:
      return ReadCone(g);
    case QD3D_DISK:
      return ReadDisk(g);
    case QD3D_ELLIPSOID:
      return ReadEllipsoid(g);
    default:
      return ReadNurbPatch(g);
  }
}

// Handles one object by its type. Unknown types read nothing, and the loops then skip their
// contents by size or by parentheses.
void QuickDraw3DReader::Dispatch(int32_t type) {
  switch (type) {
    case QD3D_CLOSE:
      if (containerDepth_ >= 0) CloseContainer();
      break;
    case QD3D_ATTRIBUTE_SET:
      if (containerDepth_ >= 0 && containers_[containerDepth_].type == 0)
        containers_[containerDepth_].type = QD3D_ATTRIBUTE_SET;
      break;
    case QD3D_DIFFUSE_COLOR:
    case QD3D_SPECULAR_COLOR:
    case QD3D_TRANSPARENCY_COLOR:
    case QD3D_SPECULAR_CONTROL:
    case QD3D_AMBIENT_COEFFICIENT:
    case QD3D_HIGHLIGHT_STATE:
      ReadAttribute(type);
      break;
    case QD3D_BEGIN_GROUP:
      if (groupDepth_ < kLastStackEntry) {
        // Filled before groupDepth_ goes up, while that index still names the parent. Matrix and
        // attributes are copies, so changes inside the group end with it; the proxy marks start
        // afresh.
        QuickDraw3DGroup& inner = groups_[groupDepth_ + 1];
        inner = QuickDraw3DGroup{};
        inner.attributes = groups_[groupDepth_].attributes;
        inner.matrix = groups_[groupDepth_].matrix;
        ++groupDepth_;
      }
      break;
    case QD3D_END_GROUP:
      // Entry 0 is never popped, as it holds the matrix with the factor for the whole file.
      if (groupDepth_ > 0) {
        --groupDepth_;
        containerDepth_ = -1;
      }
      break;
    case QD3D_CONTAINER:
      OpenContainer();
      break;
    case QD3D_FACE_CAP_SET:
      // A cap's attributes sit one level deeper, in a container within that of the object. Passing
      // type and object on lets CloseContainer find the object when the attribute set inside
      // closes.
      if (containerDepth_ >= 1 && containers_[containerDepth_ - 1].type == QD3D_MESH &&
          containers_[containerDepth_ - 1].object) {
        containers_[containerDepth_].type = QD3D_MESH;
        containers_[containerDepth_].object = containers_[containerDepth_ - 1].object;
      }
      break;
    case QD3D_MATRIX:
    case QD3D_TRANSLATE:
    case QD3D_SCALE:
      ReadTransform(type);
      break;
    case QD3D_PROXY_GROUP:
      groups_[groupDepth_].proxy = 1;
      break;
    case QD3D_CAPS:
      ReadCapFlags();
      break;
    default:
      if (IsGeometry(type)) HandleGeometry(type);
      break;
  }
}

void QuickDraw3DReader::ReadBinaryObjects() {
  while (result == FILE_RESULT_OK && position_ < size_) {
    // The header lies behind the end of the object before it, so the limit is widened to the file;
    // ReadBytes would refuse it otherwise.
    objectEnd_ = size_;
    const int32_t type = ReadLong();
    const int32_t size = ReadLong();
    if (result != FILE_RESULT_OK) break;
    // A size must stay inside the file and inside its container.
    const int64_t limit = containerDepth_ >= 0 ? std::min(size_, containers_[containerDepth_].end) : size_;
    if (size < 0 || position_ + size > limit) {
      SetError(FILE_RESULT_STRUCTURE);
      break;
    }
    objectEnd_ = position_ + size;
    Dispatch(type);
    if (!ConsumesNothing(type)) SkipRest();
    if (FileGetError(file_)) SetError(FILE_RESULT_READ);
    ReportProgress();
    // Several containers may end at the same offset, and they close from the innermost out, since
    // an attribute set needs its parent still on the stack. An empty container closes at once.
    while (result == FILE_RESULT_OK && containerDepth_ >= 0 && position_ >= containers_[containerDepth_].end)
      CloseContainer();
  }
}

void QuickDraw3DReader::ReadTextObjects() {
  while (result == FILE_RESULT_OK) {
    // The depth to return to after the object. For "Translate ( 1 2 3 )" it is 0; the handler
    // stops after the 3 at depth 1, and the last loop reads the ")".
    int32_t startDepth = parenDepth_;
    if (!ReadToken() || token_[0] == 0) break;
    bool dispatched = false;
    // Goes round again only when a keyword isn't followed by "(": the word after it is then tested
    // as a keyword itself.
    for (;;) {
      if (std::strcmp(token_, "(") == 0) {
        // Nested parentheses are not counted here: the words after the first
        // ")" are read as tokens of their own.
        while (ReadToken() && token_[0] != 0 && std::strcmp(token_, ")") != 0) {
        }
        break;
      }
      if (std::strcmp(token_, ")") == 0) {
        Dispatch(QD3D_CLOSE);
        break;
      }
      const int32_t type = KeywordCode(token_);
      // An unknown word is dropped alone. For "Foo ( 1 2 )" the next round starts at the "(" and
      // skips to the ")".
      if (type == 0) break;
      if (!ReadToken() || token_[0] == 0) break;
      if (std::strcmp(token_, "(") == 0) {
        Dispatch(type);
        dispatched = true;
        // Containers and groups keep their parenthesis open; its ")" closes them.
        if (type == QD3D_CONTAINER || type == QD3D_BEGIN_GROUP) ++startDepth;
        break;
      }
    }
    // What the handler left of its object, and the objects skipped whole.
    while (dispatched && result == FILE_RESULT_OK && startDepth < parenDepth_) SkipObject(0);
  }
}

void QuickDraw3DReader::ArrangeRoot() {
  SceneObject* top = root;
  // The tree now belongs to this method, so the destructor must no longer see it.
  root = nullptr;
  // A file without usable objects adds nothing to the document, and the load still counts as a
  // success.
  if (!top->GetDown()) {
    top->Delete(1);
    return;
  }
  if (!top->GetDown()->GetNext()) {
    auto* only = static_cast<SceneObject*>(top->GetDown());
    // Has to leave the parent first, or deleting top would take it along. The single object then
    // replaces the root and takes over its name from the file.
    only->Unlink();
    only->SetName(top->GetName());
    top->Delete(1);
    top = only;
  }
  // Each object gets a frame at its centre; the points then still give the
  // file's numbers back through our writer.
  WrittenPoints written(settings_->factor);
  // Has to see the points before they are centred, as the later calls compare against them.
  written.Remember(top);
  CenterObjectTree(top);
  written.AlignCentres(top);
  TransformObjectTree(top, Matrix(), 0);
  written.Settle(top);
  ResetTextureTags(top);
  document_->InsertObject(top, nullptr, nullptr, 1);
  if (EditorViewState* view = document_->GetViewState()) view->FitView(1, kFitAllPanes);
}

FileResult QuickDraw3DReader::Read() {
  if (!context_ || !context_->document) return FILE_RESULT_OPEN;
  if (!context_->loadObjects) return FILE_RESULT_OK;
  context_->materialsAdded = 1;
  document_ = context_->document;
  progress_ = context_->progress;
  const FilterSettings* settings = ContextFilterSettings(context_);
  settings_ = settings ? &settings->quickDraw3D : &DefaultSettings();
  const float factor = settings_->factor;

  // Sized for the larger of the two blocks, since the form isn't known yet.
  buffer_ = static_cast<char*>(MemAlloc(kBinaryBlock, kBufferTag));
  if (!buffer_) return FILE_RESULT_MEMORY;
  // Regular files only: a FIFO named here would block the program.
  if (!FileExists(context_->path)) return FILE_RESULT_OPEN;
  file_ = FileOpen(context_->path, FILE_READ, context_->mode);
  if (!file_) return FILE_RESULT_OPEN;
  char head[4] = {};
  const int32_t headBytes = FileRead(file_, head, 4);
  // A little-endian file holds its first type code reversed, so "3DMF" reads "FMD3".
  littleEndian = headBytes == 4 && std::memcmp(head, "FMD3", 4) == 0 ? 1 : 0;
  // A big-endian file has "F" as its fourth byte, while "3DMetafile" has an "e" there. Files
  // shorter than four bytes count as text.
  textForm = !littleEndian && !(headBytes == 4 && head[3] == 'F') ? 1 : 0;
  // The loops start at the very beginning; the binary header is an object of a type that Dispatch
  // doesn't know, so it is skipped by its size.
  FileSeek(file_, 0, 0);
  // A negative size counts as an empty file.
  size_ = std::max(0, FileSize(file_));

  char directory[kMaxPath], name[kMaxPath];
  SplitPath(context_->path, directory, name);
  StripSuffix(name);
  root = CreatePolygonObject(name, 0, 0, 0, 0);
  if (!root) return FILE_RESULT_MEMORY;
  // Scales by the factor and turns z round, as the two systems differ in handedness: with a factor
  // of 10, (1, 2, 3) becomes (10, 20, -30). Each group inherits this matrix.
  groups_[0].matrix = Matrix(Vector(), Vector(factor, 0.0f, 0.0f), Vector(0.0f, factor, 0.0f),
                             Vector(0.0f, 0.0f, -factor));

  if (textForm) ReadTextObjects();
  else ReadBinaryObjects();
  // Comes before ArrangeRoot, which must find the whole tree to centre it and to tell whether
  // there is a single object.
  if (result == FILE_RESULT_OK) FinishTriangles();
  FreeTriangleGroups();
  if (result == FILE_RESULT_OK) ArrangeRoot();
  MemCompactBlocks();
  return result;
}

// The binary marks need four bytes, the text mark ten, so a short head can still be recognized as
// binary. The text mark must stand at the very start, in upper or lower case.
int32_t RecognizeQuickDraw3D(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  if (!head || headLength < 4) return 0;
  if (std::memcmp(head, "3DMF", 4) == 0 || std::memcmp(head, "FMD3", 4) == 0) return 1;
  if (headLength < 10) return 0;
  char first[11];
  // The head needn't end in a zero, so the ten bytes are copied to get a terminator for the
  // comparison.
  std::memcpy(first, head, 10);
  first[10] = 0;
  return StrCompareNoCase(first, "3DMetafile") == 0 ? 1 : 0;
}

FileResult LoadQuickDraw3D(FileContext* context) {
  // The reader lives for this one call; its destructor closes the file and frees the buffer and an
  // unfinished tree on every way out of Read.
  QuickDraw3DReader reader(context);
  return reader.Read();
}

}  // namespace vorlan
