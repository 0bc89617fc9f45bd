/*
 * Reads the statements that link nodes to one another and passes conversion calls through them.
 * USE and ROUTE only keep pointers to nodes found by name during parsing, while a PROTO owns its
 * body and an instance reaches that body through its proto. Calls on a USE or an instance all go
 * through Forward, which holds the guard against a node being converted inside itself; an instance
 * first makes itself the parser's current one. Parse errors are kept in the parser's status, which
 * the ReadBody methods check at the end.
 */
#include "vrml/vrml2/vrml2_statements.h"

#include <cstring>
#include <new>

#include "filters/kit/bounded_strings.h"
#include "vrml/vrml2/vrml2_parser.h"

namespace vorlan {

namespace {

// Looks a node up by the current identifier; the name may be undefined.
Vrml2Node* ReadNodeName(Vrml2Parser* parser) {
  if (parser->Token() != VRML2_TOKEN_IDENTIFIER) {
    parser->Fail(VRML2_STATUS_SYNTAX);
    return nullptr;
  }
  // An undefined name is not a syntax error: the result is null while the status stays as it was,
  // so callers must accept a null node. The lookup comes before the advance because the text
  // belongs to the current token.
  Vrml2DefEntry* entry = parser->FindDef(parser->TokenText());
  parser->Next(1);
  return entry ? entry->node : nullptr;
}

// The buffer must hold 256 bytes, as both field arrays of a route do. On a syntax error it is left
// untouched.
void ReadFieldName(Vrml2Parser* parser, char* out) {
  if (parser->Token() != VRML2_TOKEN_IDENTIFIER) {
    parser->Fail(VRML2_STATUS_SYNTAX);
    return;
  }
  CopyStringBounded(out, parser->TokenText(), 256);
  parser->Next();
}

// On a mismatch the token is not consumed; only the status records the failure.
void Expect(Vrml2Parser* parser, int32_t token) {
  if (parser->Token() == token) {
    parser->Next();
  } else {
    parser->Fail(VRML2_STATUS_SYNTAX);
  }
}

// Runs the operation on the target unless it is being converted already, so a
// USE inside the node it names converts to nothing.
template <class Result, class Operation>
Result Forward(Vrml2Parser* parser, Vrml2Node* target, Operation operation) {
  // BeginConvert has to be tested last: a success must be matched by EndConvert, which the early
  // return skips. Result() is a null pointer or 0, so callers cannot tell an undefined target from
  // a stopped or circular conversion.
  if (!target || parser->ConversionStopped() || !parser->BeginConvert(target)) return Result();
  // The two pairs nest and close in reverse order. An exit added between them would leave the
  // parser's state open and the target marked as being converted.
  parser->EnterShared();
  Result result = operation(target);
  parser->LeaveShared();
  parser->EndConvert();
  return result;
}

}  // namespace

// USE.

int32_t Vrml2Use::ReadBody(Vrml2Parser* parser) {
  target = ReadNodeName(parser);
  return parser->Status() == VRML2_STATUS_OK;
}

// The copy points to the same target, which a USE does not own. If the DEF name cannot be copied,
// the half-made copy is freed and null returned.
Vrml2Node* Vrml2Use::Clone() const {
  auto* copy = new (std::nothrow) Vrml2Use;
  if (!copy) return nullptr;
  copy->target = target;
  if (defName && !copy->SetDefName(defName)) {
    delete copy;
    return nullptr;
  }
  return copy;
}

void Vrml2Use::Convert(Vrml2Parser* parser, SceneObject* parent) {
  // Forward has to return a value, so operations without a result return a 0 that is ignored.
  Forward<int32_t>(parser, target, [&](Vrml2Node* n) {
    n->Convert(parser, parent);
    return 0;
  });
}

SceneObject* Vrml2Use::BuildGeometry(Vrml2Parser* parser) {
  return Forward<SceneObject*>(parser, target, [&](Vrml2Node* n) { return n->BuildGeometry(parser); });
}

Vrml2MFVec3f* Vrml2Use::GetCoordinates(Vrml2Parser* parser) {
  return Forward<Vrml2MFVec3f*>(parser, target, [&](Vrml2Node* n) { return n->GetCoordinates(parser); });
}

Vrml2MFVec2f* Vrml2Use::GetTexCoordinates(Vrml2Parser* parser) {
  return Forward<Vrml2MFVec2f*>(parser, target, [&](Vrml2Node* n) { return n->GetTexCoordinates(parser); });
}

TextureTagData* Vrml2Use::ApplyAppearance(Vrml2Parser* parser, SceneObject* object) {
  return Forward<TextureTagData*>(parser, target,
                                  [&](Vrml2Node* n) { return n->ApplyAppearance(parser, object); });
}

void Vrml2Use::ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) {
  Forward<int32_t>(parser, target, [&](Vrml2Node* n) {
    n->ApplyToTextureTag(parser, tag);
    return 0;
  });
}

// ROUTE.

int32_t Vrml2Route::ReadBody(Vrml2Parser* parser) {
  // For T.fraction_changed TO P.set_fraction this stores node T, "fraction_changed", node P and
  // "set_fraction". There is no early exit: after an error the remaining steps still run, and the
  // status decides the result. A node defined only later in the text is stored as null.
  fromNode = ReadNodeName(parser);
  Expect(parser, VRML2_TOKEN_PERIOD);
  ReadFieldName(parser, fromField);
  Expect(parser, VRML2_TOKEN_TO);
  toNode = ReadNodeName(parser);
  Expect(parser, VRML2_TOKEN_PERIOD);
  ReadFieldName(parser, toField);
  return parser->Status() == VRML2_STATUS_OK;
}

Vrml2Node* Vrml2Route::Clone() const {
  auto* copy = new (std::nothrow) Vrml2Route;
  if (!copy) return nullptr;
  copy->fromNode = fromNode;
  copy->toNode = toNode;
  // The fields are arrays inside the object, so sizeof covers the whole text with its terminator.
  std::memcpy(copy->fromField, fromField, sizeof fromField);
  std::memcpy(copy->toField, toField, sizeof toField);
  return copy;
}

// PROTO.

Vrml2Proto::~Vrml2Proto() {
  // Instances reach the body through their proto pointer, so none may be converted after this.
  delete body;
}

// Returns 0 for a match, as strcmp does, and 1 otherwise; out is written only on a match and may
// be null.
int32_t Vrml2Proto::MatchName(const char* name, Vrml2Object** out) {
  if (!defName || std::strcmp(defName, name) != 0) return 1;
  if (out) *out = this;
  return 0;
}

int32_t Vrml2Proto::ReadBody(Vrml2Parser* parser) {
  if (parser->Token() != VRML2_TOKEN_IDENTIFIER || !SetDefName(parser->TokenText())) {
    parser->Fail(VRML2_STATUS_SYNTAX);
    return 0;
  }
  parser->Next();
  if (parser->Token() != VRML2_TOKEN_OPEN_BRACKET) {
    parser->Fail(VRML2_STATUS_SYNTAX);
    return 0;
  }
  parser->Next();
  while (parser->Status() == VRML2_STATUS_OK && parser->Token() != VRML2_TOKEN_CLOSE_BRACKET) {
    // A null field is skipped; whether the loop goes on depends on the status alone.
    if (Vrml2InterfaceField* field = parser->ReadInterfaceField()) interface.Append(field);
  }
  Expect(parser, VRML2_TOKEN_CLOSE_BRACKET);
  if (parser->Token() != VRML2_TOKEN_OPEN_BRACE) {
    parser->Fail(VRML2_STATUS_SYNTAX);
    return 0;
  }
  // PROTOs can nest, so the enclosing one is kept and put back after the body. The loop below has
  // no return, so this happens after a failed body as well.
  Vrml2Proto* outer = parser->ReadingProto();
  parser->SetReadingProto(this);
  parser->Next();
  while (parser->Status() == VRML2_STATUS_OK && parser->Token() != VRML2_TOKEN_CLOSE_BRACE) {
    Vrml2NodeFactory(parser, nullptr, &body);
  }
  parser->SetReadingProto(outer);
  Expect(parser, VRML2_TOKEN_CLOSE_BRACE);
  return parser->Status() == VRML2_STATUS_OK;
}

// PROTO instances.

Vrml2InterfaceField* Vrml2ProtoInstance::FieldAt(int32_t k) const {
  // Counts from 1: for k = 2 the loop steps once, to the second field. Past the end the pointer is
  // null; for k below 1 it would still be the first field, hence the test in the return.
  Vrml2Object* field = fields.first;
  for (int32_t i = 1; field && i < k; ++i) field = field->next;
  return k >= 1 ? static_cast<Vrml2InterfaceField*>(field) : nullptr;
}

int32_t Vrml2ProtoInstance::ReadField(Vrml2Parser* parser, const char* name) {
  Vrml2Object* found = nullptr;
  for (Vrml2Object* f = fields.first; f && !found; f = f->next) f->MatchName(name, &found);
  // Returning 0 tells the caller that the interface has no field of this name; no token has been
  // read by then.
  if (!found) return 0;
  auto* field = static_cast<Vrml2InterfaceField*>(found);
  if (field->value && field->value->Type() == VRML2_SFNODE) {
    // The node is read into a local first, so when none results the field keeps its default.
    // Otherwise the old node is freed before it is replaced.
    Vrml2Node* node = nullptr;
    Vrml2NodeFactory(parser, nullptr, &node);
    if (node) {
      auto* value = static_cast<Vrml2SFNode*>(field->value);
      delete value->node;
      value->node = node;
    }
    return 1;
  }
  return field->Read(parser);
}

namespace {

// Converts the PROTO body with the instance as the one whose interface applies.
template <class Result, class Operation>
Result ForwardToBody(Vrml2Parser* parser, Vrml2ProtoInstance* instance, Operation operation) {
  // Tested before the push, so this exit has nothing to pop. The guard in Forward applies to the
  // body, which all instances of a PROTO share: an instance inside its own PROTO's body converts
  // to nothing instead of recursing without end.
  if (!instance->proto || !instance->proto->body) return Result();
  parser->PushInstance(instance);
  Result result = Forward<Result>(parser, instance->proto->body, operation);
  parser->PopInstance();
  return result;
}

}  // namespace

void Vrml2ProtoInstance::Convert(Vrml2Parser* parser, SceneObject* parent) {
  ForwardToBody<int32_t>(parser, this, [&](Vrml2Node* n) {
    n->Convert(parser, parent);
    return 0;
  });
}

SceneObject* Vrml2ProtoInstance::BuildGeometry(Vrml2Parser* parser) {
  return ForwardToBody<SceneObject*>(parser, this, [&](Vrml2Node* n) { return n->BuildGeometry(parser); });
}

Vrml2MFVec3f* Vrml2ProtoInstance::GetCoordinates(Vrml2Parser* parser) {
  return ForwardToBody<Vrml2MFVec3f*>(parser, this, [&](Vrml2Node* n) { return n->GetCoordinates(parser); });
}

Vrml2MFVec2f* Vrml2ProtoInstance::GetTexCoordinates(Vrml2Parser* parser) {
  return ForwardToBody<Vrml2MFVec2f*>(parser, this,
                                      [&](Vrml2Node* n) { return n->GetTexCoordinates(parser); });
}

TextureTagData* Vrml2ProtoInstance::ApplyAppearance(Vrml2Parser* parser, SceneObject* object) {
  return ForwardToBody<TextureTagData*>(parser, this,
                                        [&](Vrml2Node* n) { return n->ApplyAppearance(parser, object); });
}

void Vrml2ProtoInstance::ApplyToTextureTag(Vrml2Parser* parser, TextureTagData* tag) {
  ForwardToBody<int32_t>(parser, this, [&](Vrml2Node* n) {
    n->ApplyToTextureTag(parser, tag);
    return 0;
  });
}

}  // namespace vorlan
