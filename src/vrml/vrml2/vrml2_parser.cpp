/*
 * Reads a VRML 2 file in blocks, cuts it into tokens and builds nodes, routes and PROTOs from
 * them; a few helpers at the end bound the conversion. Open leaves the first token current, then
 * ParseTopLevel calls Vrml2NodeFactory statement by statement, and node bodies read on through the
 * same parser. The statement readers start at the current token and leave the one after their text
 * current. The first status set stays and cuts off the supply of characters, which unwinds the
 * reading. A file read to its end therefore finishes with VRML2_STATUS_END, not VRML2_STATUS_OK.
 */
#include "vrml/vrml2/vrml2_parser.h"

#include <climits>
#include <cstring>
#include <new>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/progress_percent.h"
#include "platform/gui/dialog_window.h"
#include "platform/os/cp1252.h"
#include "platform/os/file_system.h"
#include "platform/os/number_text.h"
#include "scene/scene_object.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_statements.h"

namespace vorlan {

namespace {

constexpr int32_t kBlockSize = 2000;
// Counts the terminator too, so 49 characters fit before AppendStringChar grows the buffer to 102
// and then 206 bytes.
constexpr int32_t kFirstStringCapacity = 50;
// Conversion nesting (USE chains included) deeper than this converts nothing.
constexpr int32_t kMaxConvertDepth = 2 * kVrml2MaxDepth;

struct Keyword {
  const char* text;
  int32_t token;
};
// Compared with exact case after a whole word is read: "TRUE" is a keyword, "true" stays an
// identifier.
constexpr Keyword kKeywords[] = {
    {"TRUE", VRML2_TOKEN_TRUE},     {"FALSE", VRML2_TOKEN_FALSE},
    {"DEF", VRML2_TOKEN_DEF},       {"EXTERNPROTO", VRML2_TOKEN_EXTERNPROTO},
    {"IS", VRML2_TOKEN_IS},         {"NULL", VRML2_TOKEN_NULL},
    {"PROTO", VRML2_TOKEN_PROTO},   {"ROUTE", VRML2_TOKEN_ROUTE},
    {"TO", VRML2_TOKEN_TO},         {"USE", VRML2_TOKEN_USE},
    {"eventIn", VRML2_TOKEN_EVENTIN}, {"eventOut", VRML2_TOKEN_EVENTOUT},
    {"exposedField", VRML2_TOKEN_EXPOSEDFIELD}, {"field", VRML2_TOKEN_FIELD},
};

// The hex letters also let the exponent of "-1.5e3" through, and x admits "0x1F". Only membership
// is tested here; the value is worked out later from the whole text.
bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' ||
         c == 'x' || c == 'X' || c == '+' || c == '-';
}

// The UTF-8 sequence at text as a code point and its length, or 0 when it is
// no well-formed sequence.
int32_t DecodeUtf8(const uint8_t* text, char32_t* code) {
  uint8_t c = text[0];
  // Lead bytes 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII
  // characters.
  int32_t length = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (!length) return 0;
  // Keeps the payload bits of the lead byte: five for length 2, four for 3, three for 4. For E2 82
  // AC the value goes 0x2, 0x82, 0x20AC, the euro sign.
  char32_t value = c & (0x3F >> (length - 1));
  for (int32_t i = 1; i < length; ++i) {
    // The terminating zero is no continuation byte either, so a sequence cut by the end of the
    // text stops here and nothing behind the terminator is read.
    if ((text[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (text[i] & 0x3F);
  }
  // Refuses overlong forms, such as E0 80 80 for zero, and values above the last Unicode code
  // point.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF))) return 0;
  *code = value;
  return length;
}

// Turns the UTF-8 text into Windows-1252 in place; bytes that are no UTF-8 stay.
void Utf8ToCp1252(char* text) {
  // Working in place is possible because a sequence of two to four bytes becomes one byte, so out
  // never overtakes in.
  auto* in = reinterpret_cast<uint8_t*>(text);
  auto* out = in;
  while (*in) {
    char32_t code = 0;
    int32_t length = *in >= 0x80 ? DecodeUtf8(in, &code) : 0;
    if (!length) {
      *out++ = *in++;
      continue;
    }
    // A character Windows-1252 lacks gives a negative result and is written as a question mark.
    int32_t mapped = UnicodeToCp1252(code);
    *out++ = mapped >= 0 ? uint8_t(mapped) : uint8_t('?');
    in += length;
  }
  *out = 0;
}

}  // namespace

Vrml2Parser::Vrml2Parser() {
  buffer_ = new (std::nothrow) char[kBlockSize + 2];
  // Words may hold whatever is above the blank except 127 and the signs removed below. Digits, "-"
  // and ";" therefore belong to words, while "+", "." and the brackets end them.
  for (int32_t c = 33; c < 256; ++c) identifierChar_[c] = c != 127;
  for (char c : std::string("\"#&'()+,.[\\]{|}")) identifierChar_[uint8_t(c)] = false;
}

// Frees ownBounds_ rather than bounds_, since the latter may point at the record of an outer
// parser. Settings passed in by the caller are left alone for the same reason: only ownSettings_
// belongs here.
Vrml2Parser::~Vrml2Parser() {
  if (file_) FileClose(file_);
  delete[] stringToken_;
  delete[] buffer_;
  delete topLevel_;
  delete routes_;
  ownBounds_.inlineFiles.Clear();
  protos_.Clear();
  defTable_.Clear();
  discarded_.Clear();
  delete ownSettings_;
}

namespace {

void MoveAll(Vrml2List* from, Vrml2List* to) {
  while (Vrml2Object* element = from->first) {
    // The source list is moved on first, because the element's next link belongs to the target
    // list once it is appended.
    from->first = element->next;
    to->Append(element);
  }
  from->last = nullptr;
  from->count = 0;
}

}  // namespace

// The nodes must outlive the parser that read them, so the PROTOs and dropped nodes they may refer
// to change owner. The DEF names stay behind and do not become visible here.
void Vrml2Parser::AdoptNodes(Vrml2Parser* other) {
  MoveAll(&other->protos_, &protos_);
  MoveAll(&other->discarded_, &discarded_);
}

// Call it once per parser, before anything else is read. The lists are made ahead of the file
// checks, so a missing file still leaves them in place. The caller keeps ownership of the
// document, dialog and settings.
int32_t Vrml2Parser::Open(const char* path, Document* document, DialogWindow* progress,
                          FilterSettings* settings, int32_t mode) {
  document_ = document;
  progress_ = progress;
  mode_ = mode;
  CopyStringBounded(path_, path ? path : "", kVrml2PathLength);
  topLevel_ = new (std::nothrow) Vrml2MFNode;
  routes_ = new (std::nothrow) Vrml2MFNode;
  int32_t result = topLevel_ && routes_ && buffer_ ? 0 : -1;
  settings_ = settings;
  if (!settings_) {
    ownSettings_ = new (std::nothrow) FilterSettings;
    if (!ownSettings_) return -1;
    // Without settings from the caller the load runs on these values, held in a record of its own.
    ownSettings_->vrml2.factor = 10.0f;
    ownSettings_->vrml2.spheres = 24;
    ownSettings_->vrml2.conesCylinders = 24;
    settings_ = ownSettings_;
  }
  if (!path || !FileExists(path)) return -2;
  file_ = FileOpen(path, FILE_READ, mode);
  if (!file_) return -2;
  fileSize_ = bytesLeft_ = FileSize(file_);
  if (fileSize_ <= 0) return -2;
  if (progress_) progressScale_ = 1.0f;
  if (!buffer_) {
    status_ = VRML2_STATUS_SYNTAX;
    return -1;
  }
  // Makes the first token current, which ParseTopLevel and the statement readers rely on.
  Next();
  return result;
}

// Supplies a character when the inline path cannot. A pushed back character is still in current_,
// so it is handed out again without counting its line twice; there is room for one such character
// only. With a status set, the result is 0 and the character is zero.
int32_t Vrml2Parser::ReadCharRefill(char* out) {
  if (status_ != VRML2_STATUS_OK) {
    current_ = 0;
  } else if (pushback_) {
    pushback_ = false;
  } else {
    if (bufferLeft_ == 0) {
      if (fileSize_ > 0) ShowProgressPercent(progress_, float(fileSize_ - bytesLeft_) / float(fileSize_), progressScale_);
      if (bytesLeft_ <= 0 || !file_) {
        // The end is noticed when a character is wanted after the last one, not when the last one
        // is delivered.
        status_ = VRML2_STATUS_END;
      } else {
        int32_t want = bytesLeft_ < kBlockSize ? bytesLeft_ : kBlockSize;
        int32_t got = FileRead(file_, buffer_, want);
        bytesLeft_ -= want;
        // The status takes effect below at once, so none of the bytes of a short block are handed
        // out.
        if (got < want) status_ = VRML2_STATUS_SHORT_READ;
        bufferLeft_ = got > 0 ? got : 0;
        bufferPosition_ = 0;
      }
    }
    if (status_ != VRML2_STATUS_OK) {
      current_ = 0;
    } else {
      current_ = buffer_[bufferPosition_++];
      --bufferLeft_;
      if (current_ == '\n') ++line_;
    }
  }
  if (out) *out = current_;
  return status_ == VRML2_STATUS_OK;
}

// Skips blanks, line ends and comments, and pushes the first other character back for the caller
// to read. A "#" counts as a comment start only here, between tokens; inside a string it is plain
// text. Returns 0 when the input ends or fails first.
int32_t Vrml2Parser::SkipBlanks() {
  bool comment = false;
  char c = 0;
  while (ReadChar(&c)) {
    if (c == '\r' || c == '\n') {
      comment = false;
    } else if (comment || c == ' ' || c == '\t') {
      continue;
    } else if (c == '#') {
      comment = true;
    } else {
      pushback_ = true;
      return 1;
    }
  }
  return 0;
}

int32_t Vrml2Tokenizer(Vrml2Parser* parser, int32_t noNumbers) {
  return parser->Next(noNumbers);
}

// The text of a token lives in one of two buffers used in turn, so a word or number survives one
// further call but not two. A string has its own memory, which the next call frees. The token
// stays VRML2_TOKEN_NONE when no token can be completed.
int32_t Vrml2Parser::Next(int32_t noNumbers) {
  delete[] stringToken_;
  stringToken_ = nullptr;
  tokenBuffer_ ^= 1;
  tokenText_ = tokenBuffers_[tokenBuffer_];
  tokenText_[0] = 0;
  token_ = VRML2_TOKEN_NONE;
  char c = 0;
  if (!SkipBlanks() || !ReadChar(&c)) return token_;
  // With noNumbers set, "." falls through to the switch and becomes a period. Otherwise ".b" would
  // be a number token, since "b" passes as a hex digit.
  if (!noNumbers && ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'))
    return ReadNumberOrWord(c, 1);
  if (identifierChar_[uint8_t(c)]) return ReadNumberOrWord(c, 0);
  if (c == '"') return ReadString();
  tokenText_[0] = c;
  tokenText_[1] = 0;
  switch (c) {
    case '[': token_ = VRML2_TOKEN_OPEN_BRACKET; break;
    case ']': token_ = VRML2_TOKEN_CLOSE_BRACKET; break;
    case ',': token_ = VRML2_TOKEN_COMMA; break;
    case '.': token_ = VRML2_TOKEN_PERIOD; break;
    case '{': token_ = VRML2_TOKEN_OPEN_BRACE; break;
    case '}': token_ = VRML2_TOKEN_CLOSE_BRACE; break;
    default: token_ = VRML2_TOKEN_OTHER; break;
  }
  return token_;
}

int32_t Vrml2Parser::ReadNumberOrWord(char first, int32_t number) {
  int32_t length = 0;
  char c = first;
  for (;;) {
    // Characters beyond the limit are still read but not stored, so the rest of a long word does
    // not turn into a second token.
    if (length < kVrml2TokenLength) tokenText_[length++] = c;
    if (!ReadChar(&c)) {
      // A token cut by the end of the input is lost.
      tokenText_[length] = 0;
      return token_;
    }
    if (number ? !IsNumberChar(c) : !identifierChar_[uint8_t(c)]) break;
  }
  // The character that ended the run may be a token itself, like the comma in "1,2", and must be
  // seen again.
  pushback_ = true;
  tokenText_[length] = 0;
  if (number) return token_ = VRML2_TOKEN_NUMBER;
  token_ = VRML2_TOKEN_IDENTIFIER;
  for (const Keyword& keyword : kKeywords) {
    if (std::strcmp(tokenText_, keyword.text) == 0) token_ = keyword.token;
  }
  return token_;
}

int32_t Vrml2Parser::AppendStringChar(char c, int32_t* length) {
  // Keeps one byte free, so ReadString can write the terminator at any time, even after growing
  // has failed. On failure the old buffer and its content stay valid.
  if (*length + 1 >= stringCapacity_) {
    // Doubled wide: past the largest long the string cannot be held.
    const int64_t wanted = int64_t(stringCapacity_) * 2 + 2;
    if (wanted > INT32_MAX) return 0;
    const auto capacity = int32_t(wanted);
    char* grown = new (std::nothrow) char[capacity];
    if (!grown) return 0;
    std::memcpy(grown, stringToken_, size_t(*length));
    delete[] stringToken_;
    stringToken_ = grown;
    stringCapacity_ = capacity;
  }
  stringToken_[(*length)++] = c;
  return 1;
}

// Called with the opening quote already consumed. The text becomes the current token only at the
// closing quote; an unfinished string leaves the token at VRML2_TOKEN_NONE.
int32_t Vrml2Parser::ReadString() {
  stringToken_ = new (std::nothrow) char[kFirstStringCapacity];
  stringCapacity_ = kFirstStringCapacity;
  if (!stringToken_) {
    Fail(VRML2_STATUS_MEMORY);
    return token_;
  }
  int32_t length = 0;
  char c = 0;
  while (ReadChar(&c)) {
    if (c == '"') {
      stringToken_[length] = 0;
      // Done on the whole text, since a UTF-8 sequence spans several characters of the loop.
      Utf8ToCp1252(stringToken_);
      tokenText_ = stringToken_;
      return token_ = VRML2_TOKEN_STRING;
    }
    // The character after a backslash is taken literally, so an escaped quote does not end the
    // string.
    if (c == '\\' && !ReadChar(&c)) break;
    if (!AppendStringChar(c, &length)) {
      Fail(VRML2_STATUS_MEMORY);
      break;
    }
  }
  stringToken_[length] = 0;
  return token_;
}

// Moves to the next token only on success. For another kind of token it returns 0 and leaves both
// the token and the output as they were, so the caller can try something else.
int32_t Vrml2Parser::ReadFloat(float* out) {
  if (token_ != VRML2_TOKEN_NUMBER) return 0;
  float value = 0.0f;
  TextToReal(tokenText_, &value);
  *out = value;
  Next();
  return 1;
}

int32_t Vrml2Parser::ReadLong(int32_t* out) {
  if (token_ != VRML2_TOKEN_NUMBER) return 0;
  int32_t value = 0;
  TextToLong(tokenText_, &value);
  *out = value;
  Next();
  return 1;
}

int32_t Vrml2Parser::Enter() {
  // The depth is raised even when the call refuses, so each Enter needs its Leave, whatever the
  // answer.
  if (++depth_ > kVrml2MaxDepth) Fail(VRML2_STATUS_SYNTAX);
  return depth_ <= kVrml2MaxDepth;
}

// DEF table.

Vrml2DefEntry* Vrml2Parser::FindDef(const char* name) {
  auto found = defs_.find(name);
  return found == defs_.end() ? nullptr : found->second;
}

// Entries are held by defTable_ and looked up through defs_, one per name. Earlier nodes of the
// name are stacked in previous, so Discard can give the name back.
void Vrml2Parser::Define(Vrml2Node* node) {
  Vrml2DefEntry* entry = FindDef(node->defName);
  if (entry) {
    // A later DEF of the name wins for every later USE and ROUTE.
    entry->previous.push_back(entry->node);
    entry->node = node;
    return;
  }
  entry = new (std::nothrow) Vrml2DefEntry;
  if (!entry) {
    Fail(VRML2_STATUS_MEMORY);
    return;
  }
  entry->node = node;
  defs_.emplace(node->defName, entry);
  defTable_.Append(entry);
}

void Vrml2Parser::Discard(Vrml2Node* node) {
  discarded_.Append(node);
  Vrml2DefEntry* entry = node->defName ? FindDef(node->defName) : nullptr;
  if (!entry) return;
  if (entry->node == node) {
    // With no earlier node the name is forgotten, and a new DEF of it starts a fresh entry; the
    // old one remains in defTable_ without a node.
    if (entry->previous.empty()) {
      defs_.erase(node->defName);
      entry->node = nullptr;
    } else {
      entry->node = entry->previous.back();
      entry->previous.pop_back();
    }
    return;
  }
  // The node was already overtaken by a later DEF, so it only has to leave the stack, or the name
  // could return to it.
  for (auto it = entry->previous.begin(); it != entry->previous.end(); ++it) {
    if (*it == node) {
      entry->previous.erase(it);
      return;
    }
  }
}

// Statements.

void Vrml2NodeFactory(Vrml2Parser* parser, Vrml2List* owner, Vrml2Node** slot) {
  if (!parser->Enter()) {
    parser->Leave();
    return;
  }
  Vrml2Node* node = nullptr;
  int32_t token = parser->Token();
  if (token == VRML2_TOKEN_USE) {
    parser->Next();
    node = new (std::nothrow) Vrml2Use;
    if (!node) parser->Fail(VRML2_STATUS_MEMORY);
  } else if (token == VRML2_TOKEN_ROUTE) {
    parser->ReadRoute();
  } else if (token == VRML2_TOKEN_PROTO) {
    parser->Next();
    parser->ReadProto();
  } else {
    // Copied because two more calls of Next follow before it is used, and the second overwrites
    // the token buffer.
    char defName[kVrml2TokenLength + 1] = {};
    if (token == VRML2_TOKEN_DEF) {
      parser->Next();
      if (parser->Token() == VRML2_TOKEN_IDENTIFIER) {
        CopyStringBounded(defName, parser->TokenText(), sizeof defName);
        parser->Next();
      }
    }
    if (parser->Token() == VRML2_TOKEN_NULL) {
      parser->Next();
    } else if (parser->Token() != VRML2_TOKEN_IDENTIFIER) {
      parser->Fail(VRML2_STATUS_SYNTAX);
    } else {
      char typeName[kVrml2TokenLength + 1];
      CopyStringBounded(typeName, parser->TokenText(), sizeof typeName);
      parser->Next();
      // Built-in types come first, so a PROTO cannot replace one. A name that is neither gets a
      // plain Vrml2Node.
      node = NewVrml2Node(typeName);
      if (!node) node = parser->InstantiateProto(typeName);
      if (!node && parser->Status() == VRML2_STATUS_OK) node = new (std::nothrow) Vrml2Node;
      if (!node) {
        parser->Fail(VRML2_STATUS_MEMORY);
      } else if (defName[0] && !node->SetDefName(defName)) {
        parser->Fail(VRML2_STATUS_MEMORY);
      }
    }
  }
  if (node) {
    // The name is defined before the body is read, so a reference inside the body can lead back to
    // this node; BeginConvert breaks such loops.
    if (node->defName) parser->Define(node);
    if (owner) owner->Append(node);
    node->ReadBody(parser);
    if (!*slot) {
      *slot = node;
    } else if (!owner) {
      parser->Discard(node);
    }
  }
  parser->Leave();
}

void Vrml2Parser::ParseTopLevel() {
  if (token_ == VRML2_TOKEN_NULL) {
    Next();
    return;
  }
  if (token_ == VRML2_TOKEN_OPEN_BRACKET) Next();
  // Ends at "]" or on a status. Each pass either moves on or sets one, since the factory fails on
  // a token that starts no statement.
  while (status_ == VRML2_STATUS_OK) {
    if (token_ == VRML2_TOKEN_CLOSE_BRACKET) {
      Next();
      break;
    }
    Vrml2Node* slot = nullptr;
    Vrml2NodeFactory(this, &topLevel_->nodes, &slot);
    if (token_ == VRML2_TOKEN_COMMA) Next();
  }
}

void Vrml2Parser::ReadRoute() {
  auto* route = new (std::nothrow) Vrml2Route;
  if (!route) {
    Fail(VRML2_STATUS_MEMORY);
    return;
  }
  Next();
  routes_->nodes.Append(route);
  route->ReadBody(this);
}

void Vrml2Parser::ReadProto() {
  auto* proto = new (std::nothrow) Vrml2Proto;
  if (!proto) {
    Fail(VRML2_STATUS_MEMORY);
    return;
  }
  proto->ReadBody(this);
  // Listed only after its body is read, so a PROTO cannot instantiate itself.
  protos_.Append(proto);
}

Vrml2InterfaceField* Vrml2Parser::ReadInterfaceField() {
  int32_t kind = token_;
  // Relies on the four interface kinds having consecutive token codes, from 13 to 16.
  if (kind < VRML2_TOKEN_EVENTIN || kind > VRML2_TOKEN_FIELD) {
    Fail(VRML2_STATUS_SYNTAX);
    return nullptr;
  }
  Next();
  int32_t type = token_ == VRML2_TOKEN_IDENTIFIER ? Vrml2TypeOfName(tokenText_) : -1;
  if (type < 0) {
    Fail(VRML2_STATUS_SYNTAX);
    return nullptr;
  }
  Next();
  if (token_ != VRML2_TOKEN_IDENTIFIER) {
    Fail(VRML2_STATUS_SYNTAX);
    return nullptr;
  }
  auto* field = new (std::nothrow) Vrml2InterfaceField;
  if (field) field->value = NewVrml2Field(type);
  if (!field || !field->value || !(field->name = new (std::nothrow) char[std::strlen(tokenText_) + 1])) {
    delete field;
    Fail(VRML2_STATUS_MEMORY);
    return nullptr;
  }
  std::strcpy(field->name, tokenText_);
  Next();
  // The two event kinds declare no value in the file, so only the field kinds read one.
  if (kind == VRML2_TOKEN_FIELD || kind == VRML2_TOKEN_EXPOSEDFIELD) field->Read(this);
  return field;
}

// Looks a name up in the PROTO being read and gives its position counted from 1. Outside a PROTO,
// or for an unknown name, the result is null and the index is left untouched.
Vrml2Field* Vrml2Parser::InterfaceFieldOf(const char* name, uint16_t* index) {
  if (!readingProto_) return nullptr;
  uint16_t position = 0;
  for (Vrml2Object* f = readingProto_->interface.first; f; f = f->next) {
    ++position;
    if (f->MatchName(name, nullptr) == 0) {
      *index = position;
      return static_cast<Vrml2InterfaceField*>(f)->value;
    }
  }
  return nullptr;
}

Vrml2ProtoInstance* Vrml2Parser::InstantiateProto(const char* name) {
  Vrml2Object* found = nullptr;
  // The search stops at the first match, so the earliest PROTO of a name wins, unlike DEF, where
  // the latest does.
  for (Vrml2Object* p = protos_.first; p && !found; p = p->next) p->MatchName(name, &found);
  if (!found) return nullptr;
  auto* instance = new (std::nothrow) Vrml2ProtoInstance;
  if (!instance) {
    Fail(VRML2_STATUS_MEMORY);
    return nullptr;
  }
  instance->proto = static_cast<Vrml2Proto*>(found);
  for (Vrml2Object* f = instance->proto->interface.first; f; f = f->next) {
    // The fields are cloned in order, which keeps positions found in the PROTO valid for the
    // instance, and values set on the instance leave the defaults alone. The body is not copied
    // but reached through proto.
    Vrml2InterfaceField* clone = static_cast<Vrml2InterfaceField*>(f)->Clone();
    if (!clone) {
      Fail(VRML2_STATUS_MEMORY);
      break;
    }
    instance->fields.Append(clone);
  }
  return instance;
}

// Conversion.

int32_t Vrml2Parser::BeginConvert(const Vrml2Object* node) {
  if (int32_t(converting_.size()) >= kMaxConvertDepth) return 0;
  for (const Vrml2Object* open : converting_) {
    if (open == node) return 0;
  }
  converting_.push_back(node);
  return 1;
}

// The object exists already when it is counted: the 100,000th shared one still passes, the next
// sets the flag. From then on the answer is false for unshared objects too, and for the other
// parsers using the same record.
bool Vrml2Parser::CountObject(const SceneObject* object) {
  if (sharedDepth_ > 0 && object) {
    Vrml2LoadBounds& b = *bounds_;
    ++b.sharedObjects;
    b.sharedPoints += object->GetPointCount();
    if (b.sharedObjects > kVrml2MaxSharedObjects || b.sharedPoints > kVrml2MaxSharedPoints)
      b.conversionStopped = true;
  }
  return !bounds_->conversionStopped;
}

void Vrml2Parser::ConvertAll() {
  topLevel_->Convert(this, nullptr);
  routes_->Convert(this, nullptr);
}

}  // namespace vorlan
