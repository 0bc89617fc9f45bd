#pragma once
// Reads a VRML 2 file into the graph: characters in blocks with progress,
// tokens, nodes by type name, DEF/USE, ROUTE and PROTO. Errors only set the
// status; nothing is converted here.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/os/file_table.h"
#include "vrml/vrml2/vrml2_graph.h"
#include "vrml/vrml2/vrml2_inline.h"

namespace vorlan {

class DialogWindow;
class SceneObject;
struct FilterSettings;
class Vrml2Inline;
class Vrml2Proto;
class Vrml2ProtoInstance;

enum Vrml2Token : int32_t {
  VRML2_TOKEN_NONE = 0,
  VRML2_TOKEN_IDENTIFIER = 1,
  VRML2_TOKEN_STRING = 2,
  VRML2_TOKEN_TRUE = 3,
  VRML2_TOKEN_FALSE = 4,
  VRML2_TOKEN_DEF = 5,
  VRML2_TOKEN_EXTERNPROTO = 6,
  VRML2_TOKEN_IS = 7,
  VRML2_TOKEN_NULL = 8,
  VRML2_TOKEN_PROTO = 9,
  VRML2_TOKEN_ROUTE = 10,
  VRML2_TOKEN_TO = 11,
  VRML2_TOKEN_USE = 12,
  VRML2_TOKEN_EVENTIN = 13,
  VRML2_TOKEN_EVENTOUT = 14,
  VRML2_TOKEN_EXPOSEDFIELD = 15,
  VRML2_TOKEN_FIELD = 16,
  VRML2_TOKEN_NUMBER = 17,
  VRML2_TOKEN_OPEN_BRACKET = 18,
  VRML2_TOKEN_CLOSE_BRACKET = 19,
  VRML2_TOKEN_COMMA = 20,
  VRML2_TOKEN_PERIOD = 21,
  VRML2_TOKEN_OPEN_BRACE = 22,
  VRML2_TOKEN_CLOSE_BRACE = 23,
  VRML2_TOKEN_OTHER = 24,
};

enum : int32_t {
  VRML2_STATUS_OK = 0,
  VRML2_STATUS_SHORT_READ = 1,
  VRML2_STATUS_SYNTAX = 2,
  VRML2_STATUS_MEMORY = 3,
  VRML2_STATUS_END = -4096,
};

// Token texts longer than this are cut; the rest of the run is skipped.
inline constexpr int32_t kVrml2TokenLength = 255;
// Deeper nesting of nodes is refused, so a hostile file cannot exhaust the stack.
// Room for the deepest tree a document keeps (1,001 levels, a Transform each)
// and the nodes a shape nests below the innermost, as our writer writes them.
inline constexpr int32_t kVrml2MaxDepth = 1100;
// Each side of an inline picture at most.
inline constexpr int32_t kVrml2MaxPictureSide = 8192;
inline constexpr int32_t kVrml2PathLength = 512;
// Objects made again through USE, PROTO instances and Inline files, and the
// points of their meshes: a small file of nested USEs would otherwise make
// millions. Past either the load stops and answers -1, as the VRML 1 reader.
inline constexpr int64_t kVrml2MaxSharedObjects = 100000;
inline constexpr int64_t kVrml2MaxSharedPoints = 20000000;
// Inline files read per load, and their bytes together; past them no Inline
// is read any more and the load answers -1.
inline constexpr int32_t kVrml2MaxInlineReads = 1000;
inline constexpr int64_t kVrml2MaxInlineBytes = 256ll << 20;

// What a load has made through sharing; one record for the parser and the
// parsers of its Inline files.
struct Vrml2LoadBounds {
  // Every file Inlines name, read once: Inlines of a file share its nodes.
  Vrml2InlineFiles inlineFiles;
  int32_t inlineReads = 0;
  int64_t inlineBytes = 0;
  int64_t sharedObjects = 0;
  int64_t sharedPoints = 0;
  bool inlinesStopped = false;
  bool conversionStopped = false;
  bool Reached() const { return inlinesStopped || conversionStopped; }
};

class Vrml2Parser {
 public:
  Vrml2Parser();
  ~Vrml2Parser();
  Vrml2Parser(const Vrml2Parser&) = delete;
  Vrml2Parser& operator=(const Vrml2Parser&) = delete;

  // 0, -1 when the node lists cannot be made, -2 for a missing or empty file.
  int32_t Open(const char* path, Document* document, DialogWindow* progress,
               FilterSettings* settings, int32_t mode);
  int32_t ReadChar(char* out) {
    // Most characters come straight from the buffer.
    if (status_ != VRML2_STATUS_OK || pushback_ || bufferLeft_ <= 0) return ReadCharRefill(out);
    current_ = buffer_[bufferPosition_++];
    --bufferLeft_;
    if (current_ == '\n') ++line_;
    if (out) *out = current_;
    return 1;
  }
  int32_t SkipBlanks();
  int32_t ReadFloat(float* out);
  int32_t ReadLong(int32_t* out);
  Vrml2DefEntry* FindDef(const char* name);
  void ReadProto();
  void ReadRoute();
  Vrml2InterfaceField* ReadInterfaceField();
  Vrml2Field* InterfaceFieldOf(const char* name, uint16_t* index);
  Vrml2ProtoInstance* InstantiateProto(const char* name);

  // The top level: NULL, or statements with an optional "[" ... "]".
  void ParseTopLevel();

  int32_t Status() const { return status_; }
  // Sets a status when none is set yet.
  void Fail(int32_t status) {
    if (status_ == VRML2_STATUS_OK) status_ = status;
  }
  int32_t Token() const { return token_; }
  const char* TokenText() const { return tokenText_; }
  // Reads the next token; 'noNumbers' reads a leading "." as a period.
  int32_t Next(int32_t noNumbers = 0);
  int32_t StringCapacity() const { return stringCapacity_; }
  // Bytes of the file not read by the tokenizer yet.
  int64_t BytesAhead() const { return int64_t(bytesLeft_) + bufferLeft_; }

  // Node nesting while reading; 0 when too deep (the status is then set).
  int32_t Enter();
  void Leave() { --depth_; }

  // Records a node in the DEF table under its name.
  void Define(Vrml2Node* node);
  // A node that is not kept: its name no longer names it, and it lives on
  // until the parser ends since nodes read before may refer into it.
  void Discard(Vrml2Node* node);
  int32_t DefCount() const { return int32_t(defs_.size()); }

  Vrml2MFNode* TopLevel() { return topLevel_; }
  Vrml2MFNode* Routes() { return routes_; }
  Vrml2List& Protos() { return protos_; }
  Vrml2Proto* ReadingProto() const { return readingProto_; }
  void SetReadingProto(Vrml2Proto* proto) { readingProto_ = proto; }

  // Conversion: the PROTO instances and nodes being converted.
  void PushInstance(Vrml2ProtoInstance* instance) { instances_.push_back(instance); }
  void PopInstance() { instances_.pop_back(); }
  const std::vector<Vrml2ProtoInstance*>& Instances() const { return instances_; }
  // 0 when the node is converting already or the nesting is too deep.
  int32_t BeginConvert(const Vrml2Object* node);
  void EndConvert() { converting_.pop_back(); }
  // Converts the top level, then the routes.
  void ConvertAll();
  // Conversion under a USE, PROTO instance or Inline; objects made there count
  // against the bounds.
  void EnterShared() { ++sharedDepth_; }
  void LeaveShared() { --sharedDepth_; }
  // Counts an object just made (and its points) when it was made through
  // sharing; false once a bound is passed, and conversion stops.
  bool CountObject(const SceneObject* object);
  bool ConversionStopped() const { return bounds_->conversionStopped; }
  Vrml2LoadBounds& Bounds() { return *bounds_; }
  // The Inline parser shares the bounds of the parser whose file it reads.
  void ShareBounds(Vrml2Parser* outer) { bounds_ = outer->bounds_; }

  Document* GetDocument() const { return document_; }
  DialogWindow* GetProgress() const { return progress_; }
  FilterSettings* GetSettings() const { return settings_; }
  int32_t Mode() const { return mode_; }
  const char* Path() const { return path_; }
  // Takes over the other parser's PROTOs and dropped nodes, which the nodes it
  // read may still point at.
  void AdoptNodes(Vrml2Parser* other);
  // The files being read through Inlines (their numbers), outermost first;
  // in the loading parser while converting, the files being converted.
  std::vector<int32_t> inlining;
  // The file was written by our own writer (its header comment says so).
  bool ownFile = false;
  // The name the next inserted object takes (a Transform folding into the
  // object its first child makes), or null.
  const char* foldName = nullptr;
  // The top-level object this load inserted last: the next goes after it.
  SceneObject* lastTopLevel = nullptr;
  int32_t viewpointCount = 0;
  int32_t textureAnswer = 0;  // 0 not asked, -1 never save, 1 automatic, 2 ask
  int32_t pictureCounter = 0;
  float previousRotation[3] = {};

 private:
  // ReadChar at a pushback, a set status or an empty buffer.
  int32_t ReadCharRefill(char* out);
  int32_t ReadNumberOrWord(char first, int32_t number);
  int32_t ReadString();
  int32_t AppendStringChar(char c, int32_t* length);

  FileHandle file_ = 0;
  int32_t status_ = VRML2_STATUS_OK;
  int32_t token_ = VRML2_TOKEN_NONE;
  bool identifierChar_[256] = {};
  bool pushback_ = false;
  float progressScale_ = 0.0f;
  int32_t fileSize_ = 0;
  int32_t bytesLeft_ = 0;
  char* buffer_ = nullptr;
  int32_t bufferPosition_ = 0;
  int32_t bufferLeft_ = 0;
  char current_ = 0;
  char tokenBuffers_[2][kVrml2TokenLength + 1] = {};
  int32_t tokenBuffer_ = 0;
  char* tokenText_ = tokenBuffers_[0];
  char* stringToken_ = nullptr;
  int32_t stringCapacity_ = 0;
  DialogWindow* progress_ = nullptr;
  Document* document_ = nullptr;
  FilterSettings* settings_ = nullptr;
  FilterSettings* ownSettings_ = nullptr;
  int32_t mode_ = 0;
  int32_t line_ = 1;
  char path_[kVrml2PathLength] = {};
  int32_t depth_ = 0;
  Vrml2MFNode* topLevel_ = nullptr;
  Vrml2MFNode* routes_ = nullptr;
  Vrml2List defTable_;
  std::unordered_map<std::string, Vrml2DefEntry*> defs_;
  Vrml2List protos_;
  Vrml2List discarded_;
  Vrml2Proto* readingProto_ = nullptr;
  std::vector<Vrml2ProtoInstance*> instances_;
  std::vector<const Vrml2Object*> converting_;
  int32_t sharedDepth_ = 0;
  Vrml2LoadBounds ownBounds_;
  Vrml2LoadBounds* bounds_ = &ownBounds_;
};

// Reads one statement (node, USE, DEF, PROTO or ROUTE); the node is appended to
// the owner and stored in an empty slot.
void Vrml2NodeFactory(Vrml2Parser* parser, Vrml2List* owner, Vrml2Node** slot);

// Reads the next token of the parser; returns its code.
int32_t Vrml2Tokenizer(Vrml2Parser* parser, int32_t noNumbers);

}  // namespace vorlan
