/*
 * Turns a VRML 1.0 text file into objects of an open document. LoadVrml1 creates the reader, Open
 * must give it the file before ScanAndConvert runs, and from there ReadGroupBody and ReadGroup
 * call each other down the nested groups. Characters come from a block buffer, NextToken joins
 * them into tokens, and one character and one token can be put back. Node readers act on shared
 * state (current_, material_, parent_, previous_, pendingDef_), which ReadGroup saves before a
 * body and restores after it. Once status_ is no longer OK, character reads answer 0 and the
 * nested loops run out.
 */
#include "vrml/vrml1/vrml1_reader.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/primitive_meshes.h"
#include "filters/kit/progress_percent.h"
#include "filters/scene_formats.h"
#include "platform/gui/dialog_window.h"
#include "platform/math/formula_parser.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/res_string.h"
#include "scene/documents/document.h"
#include "scene/documents/editor_view_state.h"
#include "scene/files/file_context.h"
#include "scene/files/file_type_hook.h"
#include "scene/tags/object_property_tags.h"
#include "scene/settings/preferences_record.h"
#include "scene/scene_object.h"
#include "scene/tags/tag.h"
#include "vrml/vrml1/vrml1_writer.h"
#include "vrml/vrml_directional_lights.h"
#include "vrml/vrml_own_files.h"

namespace vorlan {

namespace {

constexpr int32_t kListStart = 100;
constexpr int32_t kMatrixTag = 123423;
constexpr int32_t kAxisName = 6345;
constexpr int32_t kFitWithoutCamerasAndLights = 1;
constexpr char kHeader[] = "#VRML V1.0 ascii";
// Counts the header text without its terminating zero, since in a file more text follows directly.
constexpr int32_t kHeaderLength = 16;

using DefIndex = std::unordered_map<std::string, int32_t>;

const FilterSettings& DefaultSettings() {
  static const FilterSettings settings;
  return settings;
}

// Accepts hexadecimal digits, signs and x besides decimal digits, so that "0xFF" and "1e-5" each
// stay one token. Whether the text forms a proper number is left to the conversion that follows.
bool IsNumberChar(int32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '+' ||
         c == '-' || c == '.' || c == 'x' || c == 'X';
}

// What a node reader's result is, for the pending DEF entry.
enum NodeKind : int32_t { kShape, kTransformation, kMaterial, kOther };

struct NodeEntry {
  const char* name;
  void* (Vrml1Reader::*read)();
  NodeKind kind;
};

// ReadGroupBody takes the first exact match. The kind tells CompleteDef what the reader's pointer
// means: for kMaterial it is the material to store, for kTransformation it is ignored and the
// change of current_ is stored instead.
const NodeEntry kNodes[] = {
    {"Cube", &Vrml1Reader::ReadCubeNode, kShape},
    {"Cone", &Vrml1Reader::ReadConeNode, kShape},
    {"Cylinder", &Vrml1Reader::ReadCylinderNode, kShape},
    {"Sphere", &Vrml1Reader::ReadSphereNode, kShape},
    {"Coordinate3", &Vrml1Reader::ReadCoordinate3Node, kOther},
    {"TextureCoordinate2", &Vrml1Reader::ReadTextureCoordinate2Node, kOther},
    {"IndexedFaceSet", &Vrml1Reader::ReadIndexedFaceSetNode, kShape},
    {"ShapeHints", &Vrml1Reader::ReadShapeHintsNode, kOther},
    {"Material", &Vrml1Reader::ReadMaterialNode, kMaterial},
    {"Texture2", &Vrml1Reader::ReadTexture2Node, kMaterial},
    {"Translation", &Vrml1Reader::ReadTranslationNode, kTransformation},
    {"Rotation", &Vrml1Reader::ReadRotationNode, kTransformation},
    {"Scale", &Vrml1Reader::ReadScaleNode, kTransformation},
    {"Transform", &Vrml1Reader::ReadTransformNode, kTransformation},
    {"MatrixTransform", &Vrml1Reader::ReadMatrixTransformNode, kTransformation},
    {"DirectionalLight", &Vrml1Reader::ReadDirectionalLightNode, kShape},
    {"PointLight", &Vrml1Reader::ReadPointLightNode, kShape},
    {"SpotLight", &Vrml1Reader::ReadSpotLightNode, kShape},
    {"PerspectiveCamera", &Vrml1Reader::ReadCameraNode, kShape},
    {"Info", &Vrml1Reader::ReadInfoNode, kOther},
};

struct GroupEntry {
  const char* name;
  int32_t kind;
  // Nonzero when the material that was current before the group comes back after it. ReadGroup
  // restores current_ for every kind, whatever this says.
  int32_t restoreMaterial;
};

const GroupEntry kGroups[] = {
    {"Separator", VRML1_GROUP_PLAIN, 1}, {"TransformSeparator", VRML1_GROUP_PLAIN, 0},
    {"Group", VRML1_GROUP_PLAIN, 0},     {"Switch", VRML1_GROUP_SWITCH, 0},
    {"LOD", VRML1_GROUP_LOD, 0},         {"WWWAnchor", VRML1_GROUP_ANCHOR, 1},
};

// The closing null ends the search in ReadSFEnum and ReadSFBitMask. A name's position is its bit,
// so "AUTO" at index 2 would give 4.
const char* const kCullingNames[] = {"ON", "OFF", "AUTO", nullptr};
const char* const kMapNames[] = {"NONE", "POINT", nullptr};

// Counts the object itself and its descendants at all levels: an object with two children, one of
// which has a child, gives 4.
int64_t CountObjects(SceneObject* object) {
  int64_t count = 1;
  for (SceneObject* child = object->GetDown(); child; child = child->GetNext())
    count += CountObjects(child);
  return count;
}

}  // namespace

// For fresh entries only: earlier data is overwritten without being freed, where Set frees it
// first.
void Vrml1DefEntry::Init(const char* text) {
  kind = VRML1_DEF_EMPTY;
  data = nullptr;
  owned = 0;
  placed = nullptr;
  CopyStringBounded(name, text, kVrml1DefNameBytes);
}

// The old data is freed before the new is stored, so newData must not be the pointer the entry
// already owns. placed is cleared too, and has to be assigned after this call if it is wanted.
void Vrml1DefEntry::Set(int32_t newKind, void* newData, int32_t newOwned) {
  Free(this);
  kind = newKind;
  data = newData;
  owned = newOwned;
  placed = nullptr;
}

// Also the table's element destructor, hence the untyped pointer. Objects and raw memory blocks
// need different ways of freeing, chosen by kind. Clearing data and owned makes a second call do
// nothing.
void Vrml1DefEntry::Free(void* element) {
  auto* entry = static_cast<Vrml1DefEntry*>(element);
  if (entry->owned && entry->data) {
    if (entry->kind == VRML1_DEF_OBJECT)
      static_cast<SceneObject*>(entry->data)->Delete(1);
    else
      MemFree(entry->data);
  }
  entry->data = nullptr;
  entry->owned = 0;
}

int32_t Vrml1DefEntry::MatchName(const void* element, const void* key) {
  return std::strcmp(static_cast<const Vrml1DefEntry*>(element)->name,
                     static_cast<const char*>(key));
}

Vrml1Reader::Vrml1Reader() {
  // Words may hold any byte above the blank except 127 and the punctuation taken out on the next
  // line. Because "{" is taken out, "Cube{" splits into the word Cube and the character "{".
  for (int32_t c = 33; c < 256; ++c) wordChars_[c] = c != 127;
  for (uint8_t c : {34, 35, 38, 39, 40, 41, 43, 44, 91, 92, 93, 123, 124, 125}) wordChars_[c] = 0;
  defs_.Init(sizeof(Vrml1DefEntry), kListStart, &Vrml1DefEntry::Free);
  // May stay null when memory is short; ReadGroupBody then searches defs_ entry by entry.
  defIndex_ = new (std::nothrow) DefIndex;
  points_.Init(sizeof(Vector), kListStart, nullptr);
  texturePoints_.Init(sizeof(Vector), kListStart, nullptr);
  for (GrowArray* list : {&coordIndex_, &materialIndex_, &normalIndex_, &textureIndex_})
    list->Init(sizeof(int32_t), kListStart, nullptr);
  for (GrowArray* list : {&ambient_, &diffuse_, &highlightColors_, &emissive_})
    list->Init(sizeof(Vector), kListStart, nullptr);
  shininess_.Init(sizeof(float), kListStart, nullptr);
  transparency_.Init(sizeof(float), kListStart, nullptr);
  // The shared defaults are a const object, so nothing may be written through settings_ while it
  // points to them.
  settings_ = const_cast<FilterSettings*>(&DefaultSettings());
}

Vrml1Reader::~Vrml1Reader() {
  for (GrowArray* list : {&defs_, &points_, &texturePoints_, &coordIndex_, &materialIndex_,
                          &normalIndex_, &textureIndex_, &ambient_, &diffuse_, &highlightColors_,
                          &emissive_, &shininess_, &transparency_})
    list->Free();
  delete static_cast<DefIndex*>(defIndex_);
}

// Only borrows the file, the document and the settings: the destructor leaves them alone, and
// LoadVrml1 closes the file. Null settings keep the defaults chosen in the constructor.
int32_t Vrml1Reader::Open(FileHandle file, Document* document, int32_t size, DialogWindow* progress,
                          FilterSettings* settings, int32_t mode, const char* path) {
  file_ = file;
  document_ = document;
  size_ = unread_ = size;
  progress_ = progress;
  if (settings) settings_ = settings;
  mode_ = mode;
  CopyStringBounded(path_, path ? path : "", int32_t(sizeof path_));
  ownFile_ = IsOwnVrmlFile(path);
  if (progress_) total_ = float(size);
  return 1;
}

// The first failure wins, so errors that follow from it while the nested calls return cannot hide
// the cause. An end of input already noted is kept as well.
void Vrml1Reader::Fail(int32_t status) {
  if (status_ == VRML1_STATUS_OK) status_ = status;
}

int32_t Vrml1Reader::ReadChar() {
  if (status_ != VRML1_STATUS_OK) {
    char_ = 0;
    return 0;
  }
  // char_ still holds the character that was put back, so clearing the flag is enough to deliver
  // it again.
  if (pushChar_) {
    pushChar_ = 0;
    return 1;
  }
  if (left_ <= 0) {
    ShowProgressPercent(progress_, float(size_ - unread_), total_);
    if (unread_ <= 0) {
      status_ = VRML1_STATUS_END;
      char_ = 0;
      return 0;
    }
    // Blocks never reach past the stated size: a file of 4,500 bytes is read as 2,000, 2,000 and
    // 500. A shorter read than asked for is an error, not an early end.
    const int32_t want = unread_ < kVrml1BlockBytes ? unread_ : kVrml1BlockBytes;
    if (FileRead(file_, buffer_, want) != want) {
      status_ = VRML1_STATUS_SYNTAX;
      char_ = 0;
      return 0;
    }
    unread_ -= want;
    left_ = want;
    position_ = 0;
  }
  char_ = uint8_t(buffer_[position_++]);
  --left_;
  // A character that was put back returns further up, so its line break is not counted a second
  // time.
  if (char_ == '\n') ++line_;
  return 1;
}

// Drops blanks and comments, which run from "#" to the end of the line; the file's own header line
// disappears this way. On success the first other character is put back for the caller.
int32_t Vrml1Reader::SkipBlanks() {
  while (ReadChar()) {
    if (char_ == '#') {
      while (ReadChar() && char_ != '\r' && char_ != '\n') {
      }
      continue;
    }
    if (char_ != ' ' && char_ != '\t' && char_ != '\r' && char_ != '\n') {
      pushChar_ = 1;
      return 1;
    }
  }
  return 0;
}

// Sorts tokens by their first character: a digit, point or minus starts a number, a word character
// starts a word, and anything else is a token of one character. A token that was put back is
// delivered again from token_ and kind_, so neither may change in between.
int32_t Vrml1Reader::NextToken() {
  if (pushToken_) {
    pushToken_ = 0;
    return status_ == VRML1_STATUS_OK;
  }
  kind_ = VRML1_TOKEN_NONE;
  token_[0] = 0;
  if (!SkipBlanks() || !ReadChar()) return 0;
  int32_t length = 0;
  auto take = [&](bool (*accept)(const uint8_t*, int32_t), const uint8_t* table) {
    token_[length++] = char(char_);
    // A run longer than the token text is cut; its rest is read and dropped.
    while (ReadChar()) {
      if (!accept(table, char_)) {
        pushChar_ = 1;
        break;
      }
      if (length < kVrml1TokenBytes - 1) token_[length++] = char(char_);
    }
    token_[length] = 0;
  };
  if ((char_ >= '0' && char_ <= '9') || char_ == '.' || char_ == '-') {
    take([](const uint8_t*, int32_t c) { return IsNumberChar(c); }, nullptr);
    kind_ = VRML1_TOKEN_NUMBER;
  } else if (wordChars_[char_]) {
    take([](const uint8_t* table, int32_t c) { return table[c] != 0; }, wordChars_);
    kind_ = VRML1_TOKEN_WORD;
  } else {
    token_[0] = char(char_);
    token_[1] = 0;
    kind_ = VRML1_TOKEN_CHAR;
  }
  // The end of the input right behind a token still delivers the token.
  if (status_ == VRML1_STATUS_END) status_ = VRML1_STATUS_OK, pushChar_ = 0, unread_ = 0, left_ = 0;
  return 1;
}

bool Vrml1Reader::IsWord(const char* word) const {
  return kind_ == VRML1_TOKEN_WORD && std::strcmp(token_, word) == 0;
}

// Reads the characters directly after the opening quote, past the tokenizer, so blanks and "#"
// inside the string survive. Text longer than the buffer is read to the closing quote and cut; a
// null buffer just skips the string. Without a quote the token is used up and the result is an
// empty string, not an error.
int32_t Vrml1Reader::ReadSFString(char* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = 0;
  if (!NextToken()) return 0;
  if (!IsChar('"')) return 1;
  int32_t length = 0;
  while (ReadChar() && char_ != '"') {
    // A backslash makes the next character literal, so that an escaped quote does not end the
    // string.
    if (char_ == '\\' && !ReadChar()) break;
    if (buffer && length < size - 1) buffer[length++] = char(char_);
  }
  if (buffer && size > 0) buffer[length] = 0;
  // A string cut by the end of the input ends there.
  return status_ == VRML1_STATUS_OK;
}

// A token that is not a number is used up and leaves value as it was, without an error; ReadSFLong
// and ReadNumbers fail on one.
int32_t Vrml1Reader::ReadSFFloat(float* value) {
  if (!NextToken()) return 0;
  if (kind_ == VRML1_TOKEN_NUMBER) TextToReal(token_, value);
  return 1;
}

int32_t Vrml1Reader::ReadSFLong(int32_t* value) {
  if (!NextToken()) return 0;
  if (kind_ != VRML1_TOKEN_NUMBER) {
    Fail(VRML1_STATUS_SYNTAX);
    return 0;
  }
  TextToLong(token_, value);
  return 1;
}

int32_t Vrml1Reader::ReadSFBool(int32_t* value) {
  if (!NextToken()) return 0;
  if (kind_ == VRML1_TOKEN_NUMBER) {
    TextToLong(token_, value);
  } else if (IsWord("TRUE")) {
    *value = 1;
  } else if (IsWord("FALSE")) {
    *value = 0;
  } else {
    Fail(VRML1_STATUS_SYNTAX);
    return 0;
  }
  return 1;
}

// Stops at the first wrong token, with the numbers before it already stored in out. A null out
// checks and drops the numbers.
int32_t Vrml1Reader::ReadNumbers(float* out, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (!NextToken()) return 0;
    if (kind_ != VRML1_TOKEN_NUMBER) {
      Fail(VRML1_STATUS_SYNTAX);
      return 0;
    }
    float value = 0.0f;
    TextToReal(token_, &value);
    if (out) out[i] = value;
  }
  return 1;
}

int32_t Vrml1Reader::ReadSFColor(Vector* value) {
  float v[3];
  if (!ReadNumbers(v, 3)) return 0;
  *value = Vector(v[0], v[1], v[2]);
  return 1;
}

int32_t Vrml1Reader::ReadSFVec2f(float* value) {
  return ReadNumbers(value, 2);
}

// Gives the vector as the file has it, z not negated; ReadMFVec3f turns z itself. A null value
// drops the vector, as for the center of an LOD.
int32_t Vrml1Reader::ReadSFVec3f(Vector* value) {
  float v[3];
  if (!ReadNumbers(v, 3)) return 0;
  if (value) *value = Vector(v[0], v[1], v[2]);
  return 1;
}

int32_t Vrml1Reader::ReadSFRotation(float* value) {
  return ReadNumbers(value, 4);
}

int32_t Vrml1Reader::ReadSFMatrix(float* value) {
  return ReadNumbers(value, 16);
}

// The answer is a bit, not an index: the second name gives 2. An unknown name leaves out unchanged
// and is no error. The value may stand in parentheses.
int32_t Vrml1Reader::ReadSFEnum(int32_t* out, const char* const* names) {
  if (!NextToken()) return 0;
  const bool bracketed = IsChar('(');
  if (bracketed && !NextToken()) return 0;
  int32_t bits = 0;
  for (int32_t i = 0; kind_ == VRML1_TOKEN_WORD && names[i]; ++i) {
    if (std::strcmp(token_, names[i]) == 0) bits |= 1 << i;
  }
  // Without the closing parenthesis the token belongs to what follows, so it is put back.
  if (bracketed && NextToken() && !IsChar(')')) pushToken_ = 1;
  if (bits && out) *out = bits;
  return status_ == VRML1_STATUS_OK;
}

// Joins the bits of several names: the first and third of a list, written "(A | C)", give 1 | 4 =
// 5. A single name needs no parentheses.
int32_t Vrml1Reader::ReadSFBitMask(int32_t* out, const char* const* names) {
  if (!NextToken()) return 0;
  int32_t bits = 0;
  auto word = [&] {
    for (int32_t i = 0; kind_ == VRML1_TOKEN_WORD && names[i]; ++i) {
      if (std::strcmp(token_, names[i]) == 0) bits |= 1 << i;
    }
  };
  if (IsChar('(')) {
    while (NextToken() && !IsChar(')')) {
      if (!IsChar('|')) word();
      // A missing ")" would otherwise run on through the file; the "}" is put back so that the
      // node still finds its end.
      if (IsChar('}')) {
        pushToken_ = 1;
        break;
      }
    }
  } else {
    word();
  }
  if (bits && out) *out = bits;
  return status_ == VRML1_STATUS_OK;
}

// The put-back token is what lets one element reader serve both forms: the token that was looked
// at for "[", "]" or a comma is handed on as the first token of the next value. "[ ]" is a valid
// empty list, and a comma before the "]" is allowed.
template <typename Element>
int32_t Vrml1Reader::ReadMF(Element element) {
  if (!NextToken()) return 0;
  if (!IsChar('[')) {
    pushToken_ = 1;
    return element();
  }
  while (NextToken()) {
    if (IsChar(']')) return 1;
    pushToken_ = 1;
    if (!element() || !NextToken()) return 0;
    if (IsChar(',') && !NextToken()) return 0;
    if (IsChar(']')) return 1;
    pushToken_ = 1;
  }
  return 0;
}

int32_t Vrml1Reader::ReadMFColor(GrowArray* list) {
  return ReadMF([&] {
    Vector v;
    if (!ReadSFColor(&v)) return 0;
    list->Append(&v);
    return 1;
  });
}

// Negates z on the way into the list, so "1 2 3" is stored as (1, 2, -3).
int32_t Vrml1Reader::ReadMFVec3f(GrowArray* list) {
  return ReadMF([&] {
    Vector v;
    if (!ReadSFVec3f(&v)) return 0;
    v.z = -v.z;
    list->Append(&v);
    return 1;
  });
}

int32_t Vrml1Reader::ReadMFVec2f(GrowArray* list) {
  return ReadMF([&] {
    Vector v;
    float st[2];
    if (!ReadSFVec2f(st)) return 0;
    v = Vector(st[0], st[1], 0.0f);
    list->Append(&v);
    return 1;
  });
}

int32_t Vrml1Reader::ReadMFLong(GrowArray* list) {
  return ReadMF([&] {
    int32_t v = 0;
    if (!ReadSFLong(&v)) return 0;
    list->Append(&v);
    return 1;
  });
}

int32_t Vrml1Reader::ReadMFFloat(GrowArray* list) {
  return ReadMF([&] {
    float v = 0.0f;
    if (!ReadNumbers(&v, 1)) return 0;
    if (list) list->Append(&v);
    return 1;
  });
}

// "0x10" gives 16, "010" gives 8 and "10" gives 10; a lone "0" has no digits behind it and takes
// the decimal path. The range is tested before the conversion, because converting a double that
// does not fit an unsigned integer is undefined.
uint32_t Vrml1Reader::ParseInteger(const char* text) {
  // Pixels of four components fill all 32 bits; other values give 0.
  auto pixel = [](double value) {
    return value >= 0.0 && value < 4294967296.0 ? uint32_t(value) : 0u;
  };
  int32_t error = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    return pixel(EvaluateFormula(text + 2, &error, 0, 0, 16));
  if (text[0] == '0' && text[1]) return pixel(EvaluateFormula(text + 1, &error, 0, 0, 8));
  return pixel(std::strtod(text, nullptr));
}

bool Vrml1Reader::OpenNode() {
  if (!NextToken()) return false;
  return IsChar('{');
}

const char* Vrml1Reader::PendingName() const {
  return Pending() ? Pending()->name : nullptr;
}

void Vrml1Reader::SkipNode() {
  if (!NextToken()) return;
  if (!IsChar('{')) {
    pushToken_ = 1;
    return;
  }
  // Braces inside are not counted: the first "}" ends the node.
  while (NextToken() && !IsChar('}')) {
  }
}

// Stores what a DEF names once its node has been read; shapes and other nodes pass through
// unchanged. A transformation is kept relative to the frame before it: if before moves by 10 along
// x and current_ now moves by 12, the entry holds a move by 2, which UseEntry can apply to another
// frame.
void Vrml1Reader::CompleteDef(int32_t nodeKind, void* made, const Matrix& before) {
  Vrml1DefEntry* entry = Pending();
  if (!entry) return;
  if (nodeKind == kMaterial && made) {
    entry->Set(VRML1_DEF_MATERIAL, made, 0);
  } else if (nodeKind == kTransformation) {
    auto* own = static_cast<Matrix*>(MemAlloc(int32_t(sizeof(Matrix)), kMatrixTag));
    if (own) {
      Matrix inverse;
      MatrixInvert(inverse, before);
      MatrixMul(*own, inverse, current_);
      entry->Set(VRML1_DEF_MATRIX, own, 1);
    }
  }
}

// A name with nothing stored yet is ignored. Objects are cloned into the current frame, a material
// becomes the current one, and a matrix is multiplied onto current_.
void Vrml1Reader::UseEntry(Vrml1DefEntry* entry) {
  if (!entry || !entry->data) return;
  if (entry->kind == VRML1_DEF_OBJECT) {
    auto* object = static_cast<SceneObject*>(entry->data);
    // Counted before cloning, so the limit stops a copy before it takes memory. The sum runs over
    // the whole file: an object of 10 parts can be used 10,000 times, and the next USE fails.
    usedObjects_ += CountObjects(object);
    if (usedObjects_ > kVrml1MaxUseObjects) {
      Fail(VRML1_STATUS_MEMORY);
      return;
    }
    SceneObject* clone = object->Clone(1, nullptr, 0);
    if (!clone) return;
    // The clone still has the place of its original; it is reset so that InsertShape places it by
    // current_ alone.
    clone->SetMl(Matrix());
    InsertShape(clone, 1);
  } else if (entry->kind == VRML1_DEF_MATERIAL) {
    material_ = static_cast<Material*>(entry->data);
  } else if (entry->kind == VRML1_DEF_MATRIX) {
    MatrixMul(current_, current_, *static_cast<Matrix*>(entry->data));
  }
}

// Reads up to the closing "}" or until the status changes, and also serves as the top level of the
// file. Other stray tokens that are not words are passed over. Without a url the strings of an
// anchor are read and dropped.
void Vrml1Reader::ReadGroupBody(int32_t kind, URLTagData* url) {
  auto* index = static_cast<DefIndex*>(defIndex_);
  // Stored names are cut, the name looked for is not: a longer one finds nothing.
  auto find = [&](const char* name) -> Vrml1DefEntry* {
    if (!index) return static_cast<Vrml1DefEntry*>(defs_.Find(name, &Vrml1DefEntry::MatchName));
    auto found = index->find(name);
    return found == index->end() ? nullptr : static_cast<Vrml1DefEntry*>(defs_.Get(found->second));
  };
  while (status_ == VRML1_STATUS_OK && NextToken()) {
    if (kind_ != VRML1_TOKEN_WORD) {
      if (IsChar('}')) return;
      continue;
    }
    // A lower-case first letter marks a field, and only the fields of this kind of group are
    // accepted. Names behind DEF and USE do not come through here, as those branches read them
    // themselves.
    if (token_[0] >= 'a' && token_[0] <= 'z') {
      if (kind == VRML1_GROUP_PLAIN && IsWord("renderCulling")) {
        ReadSFEnum(nullptr, kCullingNames);
      } else if (kind == VRML1_GROUP_ANCHOR && IsWord("name")) {
        ReadSFString(url ? url->url : nullptr, kURLTextBytes - 1);
      } else if (kind == VRML1_GROUP_ANCHOR && IsWord("description")) {
        ReadSFString(url ? url->info : nullptr, kURLTextBytes - 1);
      } else if (kind == VRML1_GROUP_ANCHOR && IsWord("map")) {
        ReadSFEnum(nullptr, kMapNames);
      } else if (kind == VRML1_GROUP_LOD && IsWord("range")) {
        ReadMFFloat(nullptr);
      } else if (kind == VRML1_GROUP_LOD && IsWord("center")) {
        ReadSFVec3f(nullptr);
      } else if (kind == VRML1_GROUP_SWITCH && IsWord("whichChild")) {
        int32_t ignored = 0;
        ReadSFLong(&ignored);
      } else {
        Fail(VRML1_STATUS_SYNTAX);
      }
      continue;
    }
    if (IsWord("DEF")) {
      if (!NextToken()) return;
      if (kind_ != VRML1_TOKEN_WORD) {
        Fail(VRML1_STATUS_SYNTAX);
        return;
      }
      // A repeated DEF takes the existing entry again, so a later USE finds what was stored last.
      Vrml1DefEntry* entry = find(token_);
      if (!entry) {
        Vrml1DefEntry fresh{};
        fresh.Init(token_);
        entry = static_cast<Vrml1DefEntry*>(defs_.Append(&fresh));
        if (!entry) {
          Fail(VRML1_STATUS_MEMORY);
          return;
        }
        // Keeps a position instead of a pointer, because the table may move when it grows.
        if (index) index->emplace(entry->name, defs_.GetCount() - 1);
      }
      pendingDef_ = defs_.IndexOf(entry);
      continue;
    }
    if (IsWord("USE")) {
      if (!NextToken()) return;
      if (kind_ != VRML1_TOKEN_WORD) {
        Fail(VRML1_STATUS_SYNTAX);
        return;
      }
      UseEntry(find(token_));
      pendingDef_ = -1;
      continue;
    }
    bool known = false;
    for (const NodeEntry& node : kNodes) {
      if (!IsWord(node.name)) continue;
      // Copied because the node reader may change current_, and CompleteDef needs the frame from
      // before it.
      const Matrix before = current_;
      void* made = (this->*node.read)();
      CompleteDef(node.kind, made, before);
      known = true;
      break;
    }
    for (const GroupEntry& group : kGroups) {
      // known has to be tested first: after a node reader has run, token_ holds some later token,
      // not the node's name.
      if (known || !IsWord(group.name)) continue;
      ReadGroup(group.kind, group.restoreMaterial);
      known = true;
    }
    if (!known) SkipNode();
    // The name belongs to the one node just read and must not pass on to the next.
    pendingDef_ = -1;
  }
}

// Places an empty group first, reads the body with it as parent, then puts the reader's state
// back. The group has to be in the scene before its contents so that they can be placed under it.
void Vrml1Reader::ReadGroup(int32_t kind, int32_t restoreMaterial) {
  if (!NextToken() || !IsChar('{')) return;
  if (groupDepth_ >= kVrml1MaxDepth) {
    Fail(VRML1_STATUS_SYNTAX);
    return;
  }
  char name[kResStringSize] = {};
  LoadResString(kAxisName, name);
  SceneObject* group = NewGroupObject(name);
  if (!group) {
    Fail(VRML1_STATUS_MEMORY);
    return;
  }
  URLTagData* url = nullptr;
  if (kind == VRML1_GROUP_ANCHOR) {
    if (group->MakeTag(TAG_URL, 0, nullptr))
      url = static_cast<URLTagData*>(group->GetTagData(TAG_URL, 0));
  }
  Material* savedMaterial = material_;
  SceneObject* savedParent = parent_;
  const Matrix savedCurrent = current_;
  const int32_t savedDef = pendingDef_;
  // Nested groups in a baked region are counted here and taken off again after the body, so that
  // the region ends with the group that began it.
  if (bakingDepth_ > 0) ++bakingDepth_;
  InsertShape(group, 0);
  const bool turned = bakingDepth_ == 0;
  Vrml1DefEntry* def = static_cast<Vrml1DefEntry*>(defs_.Get(savedDef));
  // Remembered to notice whether the body defines the same name again. If it does, the entry
  // belongs to that inner node and must not be replaced by a copy of the group.
  const void* defCopy = def ? def->data : nullptr;
  parent_ = group;
  // The group has no children yet, so its first child has nothing to follow; the name is likewise
  // taken and must not reach the first node inside.
  previous_ = nullptr;
  pendingDef_ = -1;
  if (bakingDepth_ == 0) {
    // The contents start from the group's frame seen from the turn it was
    // placed by: its lengths, and the lean of rounded numbers the turn
    // cannot hold, which would otherwise move far points.
    Matrix placed;
    current_ = SeenFrom(group->GetLocalMatrix(placed), current_);
  }
  ++groupDepth_;
  ReadGroupBody(kind, url);
  --groupDepth_;
  // The body may have grown the table of names, moving its entries.
  def = static_cast<Vrml1DefEntry*>(defs_.Get(savedDef));
  // A group named in a baked region was copied for its USEs before it had
  // children. The copy takes them now, moved back out of the place they were
  // baked into, so that a USE applies the group's transformation once.
  if (def && def->owned && def->kind == VRML1_DEF_OBJECT && def->data == defCopy && group->GetDown() &&
      status_ == VRML1_STATUS_OK) {
    Matrix inverse;
    MatrixInvert(inverse, savedCurrent);
    if (SceneObject* copy = group->Clone(1, nullptr, 0)) {
      copy->SetMl(Matrix());
      TransformPoints(copy->GetDown(), inverse);
      def->Set(VRML1_DEF_OBJECT, copy, 1);
    }
  }
  if (bakingDepth_ > 0) --bakingDepth_;
  parent_ = savedParent;
  // The next sibling has to follow the group, not the last object inside it.
  previous_ = group;
  current_ = savedCurrent;
  pendingDef_ = savedDef;
  if (restoreMaterial) material_ = savedMaterial;
  if (ownFile_ && (kind == VRML1_GROUP_PLAIN || kind == VRML1_GROUP_ANCHOR) && restoreMaterial &&
      def && status_ == VRML1_STATUS_OK)
    previous_ = FoldOwnGroup(group, def, turned ? &savedCurrent : nullptr);
}

void Vrml1Reader::MoveChildren(SceneObject* from, SceneObject* to, const Matrix& place) {
  // Each child keeps the place it had under from, whose frame was place.
  Matrix m, local;
  // Multiplying a child's matrix by toNew keeps its place: if place is the identity and the new
  // parent doubles all lengths, toNew halves them, and a child at x = 2 goes to x = 1.
  const Matrix toNew = SeenFrom(to->GetLocalMatrix(m), place);
  SceneObject* after = nullptr;
  for (auto* child = static_cast<SceneObject*>(from->GetDown()); child;) {
    // Fetched before the child is moved, since afterwards its neighbor is one under the new
    // parent.
    auto* next = static_cast<SceneObject*>(child->GetNext());
    PlaceAtFrame(child, MatrixMul(m, toNew, child->GetLocalMatrix(local)));
    if (from != to) {
      child->Unlink();
      document_->InsertObject(child, to, after, 0);
      after = child;
    }
    child = next;
  }
}

SceneObject* Vrml1Reader::FoldOwnGroup(SceneObject* group, Vrml1DefEntry* def, const Matrix* frame) {
  // Our writer opens a Separator of the object's name for an object with
  // children (a WWWAnchor for one with an address) and puts the object's own
  // shape of that name first in it: the shape takes the group's place and
  // address, and the other children go under it. In a baked region (a
  // flattened or mirrored object) the shape and the group both stand at the
  // group's frame, the points baked into it.
  Matrix place, m;
  // Read before the group's matrix can change below; the children are moved out of this old frame.
  group->GetLocalMatrix(place);
  // Placed by its turn (not baked: the entry holds the object itself), an
  // object takes the group's frame as the file gives it, scale and shear
  // included, as a shape outside a group does; the group carried the turn
  // alone and its contents the rest of the frame.
  Vector frameLengths;
  const bool whole = frame && AxisLengths(frameLengths, *frame).x > 0.0f && frameLengths.y > 0.0f &&
                     frameLengths.z > 0.0f;
  auto* shape = static_cast<SceneObject*>(group->GetDown());
  Matrix own;
  Vector lengths;
  if (!shape || shape->GetDown() || def->kind != VRML1_DEF_OBJECT || def->placed != shape ||
      std::strcmp(shape->GetName(), group->GetName()) != 0 ||
      !(AxisLengths(lengths, shape->GetLocalMatrix(own)).x > 0.0f && lengths.y > 0.0f && lengths.z > 0.0f)) {
    // The group is the object (a holder without a shape of its own).
    if (whole && def->kind == VRML1_DEF_OBJECT && def->placed == group && !def->owned) {
      KeepFileMatrix(group, *frame);
      MoveChildren(group, group, place);
    }
    return group;
  }
  // The address is carried over before anything is unlinked, so a failure here returns with the
  // scene still whole.
  if (const auto* url = static_cast<const URLTagData*>(group->GetTagData(TAG_URL, 0))) {
    if (!shape->MakeTag(TAG_URL, 0, nullptr)) return group;
    auto* moved = static_cast<URLTagData*>(shape->GetTagData(TAG_URL, 0));
    if (moved) moved->Set(url->url, url->info);
  }
  // Must leave the group before MoveChildren runs, or the shape would be moved under itself. Its
  // new frame is set first for the same reason of order: the children are placed against it.
  shape->Unlink();
  PlaceAtFrame(shape, MatrixMul(m, place, own));
  MoveChildren(group, shape, place);
  // The group stays in the tree until now because it marks the position for the shape.
  document_->InsertObject(shape, nullptr, group, 0);
  group->Unlink();
  group->Delete(1);
  return shape;
}

// The end of the input counts as success, even inside a group that was not closed. The view is
// fitted only when the file brought no camera.
FileResult Vrml1Reader::ScanAndConvert() {
  ReadGroupBody(VRML1_GROUP_PLAIN, nullptr);
  if (status_ != VRML1_STATUS_OK && status_ != VRML1_STATUS_END) return FileResult(status_);
  document_->SetActiveObject(document_->GetFirstObject());
  if (cameras_ == 0) document_->GetViewState()->FitView(kFitWithoutCamerasAndLights, 0);
  return FILE_RESULT_OK;
}

// Blanks and line breaks before the header are allowed, and the length is checked before comparing
// so that a short head is not read past its end.
int32_t RecognizeVrml1(const char*, const uint8_t* head, int32_t headLength, int32_t) {
  if (!head) return 0;
  int32_t i = 0;
  while (i < headLength && (head[i] == ' ' || head[i] == '\r' || head[i] == '\n')) ++i;
  if (headLength - i < kHeaderLength) return 0;
  return std::memcmp(head + i, kHeader, kHeaderLength) == 0;
}

// Returns the reader's result after closing the file and deleting the reader. An exhausted memory
// exception ends here, leaving result at its first value, so the clean-up below still runs.
FileResult LoadVrml1(FileContext* context) {
  auto* reader = new (std::nothrow) Vrml1Reader;
  if (!reader) return FILE_RESULT_MEMORY;
  context->materialsAdded = 1;
  if (!context->document) {
    delete reader;
    return FILE_RESULT_OPEN;
  }
  const FileHandle file = FileOpen(context->path, FILE_READ, context->mode);
  if (!file) {
    delete reader;
    return FILE_RESULT_OPEN;
  }
  reader->Open(file, context->document, FileSize(file), context->progress,
               ContextFilterSettings(context), context->mode, context->path);
  FileResult result = FILE_RESULT_MEMORY;
  VrmlDirectionalLights directional(context->document);
  try {
    result = reader->ScanAndConvert();
  } catch (const std::bad_alloc&) {
  }
  if (!IsOwnVrmlFile(context->path)) directional.Place();
  FileClose(file);
  delete reader;
  MemCompactBlocks();
  return result;
}

void InstallVrml1Hook() {
  FileTypeHook* hook = GetSceneFilterHook(HOOK_VRML1);
  hook->Recognize = &RecognizeVrml1;
  hook->Load = &LoadVrml1;
  hook->Save = &SaveVrml1;
}

}  // namespace vorlan
