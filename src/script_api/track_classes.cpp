/*
 * Lets scripts walk and edit the tracks, sequences and keys of the live scene. A native method
 * wraps its stack in an ApiCall, resolves the instance to its element, checks the request and
 * answers with a number, a wrapped element or nil. New sequences and keys are wrapped before they
 * are linked, so that a failure at either step can still free them. Times for new or moved
 * elements go through SnapScriptTime, while SetSequenceInfo passes its span on unsnapped.
 * RegisterTrackClasses ties the functions to their script names.
 */
#include "script_api/track_classes.h"

#include "animation/timecontrol/time_control_commands.h"
#include "animation/timeline/timeline_edits.h"
#include "platform/math/vector.h"
#include "scene/documents/document.h"
#include "scene/element_factories.h"
#include "scene/tracks/key.h"
#include "scene/tracks/sequence.h"
#include "scene/tracks/track.h"
#include "script/script_interface.h"
#include "script_api/api_call.h"
#include "script_api/element_methods.h"
#include "script_api/instance_wrappers.h"

namespace vorlan {

namespace {

// Script names of the track types; 5226 has none, and the last three keep
// their places out of numeric order.
constexpr ScriptConstantRow kTrackConstants[] = {
    {"TRACK_VISIBILITY", TRACK_VISIBILITY},
    {"TRACK_POSITION", TRACK_POSITION},
    {"TRACK_SCALE", TRACK_SCALE},
    {"TRACK_DIRECTION", TRACK_DIRECTION},
    {"TRACK_SPLINE", TRACK_SPLINE},
    {"TRACK_TANGENTIALSPLINE", TRACK_TANGENTIAL_SPLINE},
    {"TRACK_KINEMATIC", TRACK_KINEMATIC},
    {"TRACK_ALIGNTOPATH", TRACK_ALIGN_TO_PATH},
    {"TRACK_ALIGNTOOBJECT", TRACK_ALIGN_TO_OBJECT},
    {"TRACK_TEXTURE", TRACK_TEXTURE},
    {"TRACK_CAMERA", TRACK_CAMERA},
    {"TRACK_ENVIROMENT", TRACK_ENVIROMENT},
    {"TRACK_LIGHT", TRACK_LIGHT},
    {"TRACK_MORPH", TRACK_MORPH},
    {"TRACK_EXPLOSION", TRACK_EXPLOSION},
    {"TRACK_WIND", TRACK_WIND},
    {"TRACK_PULSATE", TRACK_PULSATE},
    {"TRACK_VRBRATE", TRACK_VIBRATE},
    {"TRACK_MELT", TRACK_MELT},
    {"TRACK_TAPER", TRACK_TAPER},
    {"TRACK_TWIST", TRACK_TWIST},
    {"TRACK_BEND", TRACK_BEND},
    {"TRACK_SHATTER", TRACK_SHATTER},
    {"TRACK_FORMULA", TRACK_FORMULA},
    {"TRACK_PLUGIN", TRACK_PLUGIN},
    {"TRACK_BOOLE", TRACK_BOOLE},
};

// The same constants name the classes at registration and in the argument checks, so the two
// cannot drift apart.
constexpr const char* kSequenceInfoClass = "SequenceInfo";
constexpr const char* kBaseSequenceClass = "BaseSequence";
constexpr const char* kBaseKeyClass = "BaseKey";

// Members of a SequenceInfo, in registration order.
enum { kFrom, kTo, kLoops, kSoft };

// Beyond every key time: a sequence without keys takes any span.
constexpr float kNoKeyTime = 9.0e18f;

// The document must not be null; callers test it before they ask for the rate.
int32_t FpsOf(Document* document) {
  return document->GetFps();
}

// --- BaseTrack ---

template <bool Next>
void TrackNeighbour(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // The number given to ApiObjectOf counts the instance as well as the arguments: 1 for GetNext(),
  // 3 for NewSequence(0, 1), whose arguments then sit at 1 and 2.
  Track* track = ApiObjectOf<Track>(c, 1);
  if (track == nullptr) return c.ReturnNil();
  // At either end of the list the neighbour is null, and the script receives nil.
  c.ReturnInstance(MakeScriptTrack(e, Next ? track->GetNext() : PrevOf(track)));
}

void TrackGetType(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Track* track = ApiObjectOf<Track>(c, 1);
  if (track == nullptr) return c.ReturnNil();
  c.ReturnLong(track->GetType());
}

void NewSequence(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Track* track = ApiObjectOf<Track>(c, 3);
  const float from = c.Real(1);
  const float to = c.Real(2);
  // The track alone is not enough: without a document there is no frame rate to snap to.
  Document* document = track ? track->GetDocument() : nullptr;
  if (document == nullptr) return c.ReturnNil();
  // At 25 frames per second 0.999 becomes 1.0, as 1.001 s lies in frame 25. Both ends are snapped
  // before they are compared, so the order test sees the times that will be stored.
  const Time start = SnapScriptTime(from, FpsOf(document));
  const Time end = SnapScriptTime(to, FpsOf(document));
  // A span that ends before it starts would claim times outside itself.
  if (Time::Less(end, start)) return c.ReturnNil();
  Sequence* sequence = AllocSequence(track);
  if (sequence == nullptr) return c.ReturnNil();
  // The instance is made while the sequence is still unlinked. If that fails, deleting the
  // sequence is all the cleanup needed and the track has not been touched.
  ScriptObjectBlock* instance = MakeScriptSequence(e, sequence);
  if (instance == nullptr) {
    sequence->Delete(1);
    return c.ReturnNil();
  }
  sequence->SetStart(start);
  sequence->SetEnd(end);
  // Comes after the checks above, so a call they refuse does not reach it, and before the track's
  // list changes.
  StopViewDrawing();
  // An overlap with a sequence already on the track is refused here. The sequence then still
  // belongs to this function, which must delete it; the instance made for it is not returned.
  if (!track->InsertSequence(sequence)) {
    sequence->Delete(1);
    return c.ReturnNil();
  }
  c.ReturnInstance(instance);
}

void GetFirstSequence(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Track* track = ApiObjectOf<Track>(c, 1);
  if (track == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptSequence(e, track->GetFirstSequence()));
}

// Destroys the element of argument 2 wherever it is linked, whatever the
// instance it is called on.
template <class T>
void KillElement(ScriptEngine* e, ScriptValue** sp, int32_t argc, const char* className) {
  ApiCall c(e, sp, argc);
  // Two values are expected: the instance and, at index 1, the element to destroy, which must be
  // of className. Killing the same element a second time answers 0.
  c.Count(2);
  c.Instance(1, className);
  c.ReturnLong(KillArgumentElement<T>(c, 1));
}

void KillSequence(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  KillElement<Sequence>(e, sp, argc, kBaseSequenceClass);
}

// --- SequenceInfo ---

void FillSequenceInfo(int32_t member, ScriptValue& cell) {
  // The kinds matter as well as the values: the span starts as floats 0 and 1, loops and soft as
  // integers 0.
  switch (member) {
    case kFrom: cell.SetFloat(0.0f); break;
    case kTo: cell.SetFloat(1.0f); break;
    default: cell.SetLong(0); break;
  }
}

void SequenceInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  // The count 4 has to agree with the member enum, with infoMembers and with the cell array in
  // GetSequenceInfo.
  ConstructRecord(ApiCall(e, sp, argc), kSequenceInfoClass, 4, FillSequenceInfo);
}

// --- BaseSequence ---

template <bool Next>
void SequenceNeighbour(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 1);
  if (sequence == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptSequence(e, Next ? sequence->GetNext() : PrevOf(sequence)));
}

void SequenceGetType(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 1);
  if (sequence == nullptr) return c.ReturnNil();
  // A sequence answers the type of its track, so one on a visibility track gives 5201.
  c.ReturnLong(sequence->GetTrackType());
}

void GetSequenceInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 2);
  c.Instance(1, kSequenceInfoClass);
  // The four cells are looked up before any is written, so a record that lacks a member stays as
  // it was. They point into the record's block, which the collector may move, so nothing that
  // makes script objects may come between lookup and use.
  ScriptValue* cells[4];
  for (int32_t i = 0; i < 4; ++i) cells[i] = c.Arg(1).GetMember(i);
  if (sequence == nullptr || !cells[kFrom] || !cells[kTo] || !cells[kLoops] || !cells[kSoft])
    return c.ReturnLong(0);
  cells[kFrom]->SetFloat(sequence->GetStart().Get());
  cells[kTo]->SetFloat(sequence->GetEnd().Get());
  cells[kLoops]->SetLong(sequence->GetLoops());
  cells[kSoft]->SetLong(sequence->GetSoft());
  c.ReturnLong(1);
}

// The span may neither cut off keys, nor run backwards, nor repeat a negative
// number of times, nor reach into another sequence of the track.
bool IsAllowedSpan(Sequence* sequence, float from, float to, const SequenceSpan& span) {
  const Key* first = sequence->GetFirstKey();
  const Key* last = sequence->GetLastKey();
  // With no keys k1 is 9.0e18 and k2 is -9.0e18, so neither key test refuses an ordinary span.
  // With a key at 1.2, a span from 1.4 or one up to 1.1 is refused.
  const float k1 = first ? first->GetTime().Get() : kNoKeyTime;
  const float k2 = last ? last->GetTime().Get() : -kNoKeyTime;
  // Written as !(from <= to) so that a NaN at either end is refused; from > to would be false for
  // NaN and let it through. Equal ends are allowed.
  if (k1 < from || k2 > to || !(from <= to) || span.loops < 0) return false;
  Track* track = sequence->GetTrack();
  if (track == nullptr) return true;
  Document* document = sequence->GetDocument();
  // The overlap test works on copies moved to the start of their frame, which leaves the caller's
  // span alone. At 25 frames per second an end of 2.5 is frame 62.5 and becomes 2.48. Without a
  // document the raw times are compared and repeats are not counted.
  Time start = span.start, end = span.end, totalEnd = span.end;
  if (document) {
    start.Quantize(FpsOf(document));
    end.Quantize(FpsOf(document));
    // Repeats lengthen the claimed range: beside a sequence starting at 3, a span of 1 to 2.5 fits
    // with no loops but not with 2.
    Sequence::TotalEndOf(totalEnd, start, end, span.loops, FpsOf(document));
  }
  // The sequence itself is passed along to be left out of the comparison; otherwise its old place
  // would block small changes to its own span.
  return !Track::HasOverlap(track, start, totalEnd, sequence);
}

void SetSequenceInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 2);
  c.Instance(1, kSequenceInfoClass);
  const ScriptValue& info = c.Arg(1);
  // A record with a missing member is refused before any value is read from it.
  for (int32_t i = kFrom; i <= kSoft; ++i)
    if (info.GetMember(i) == nullptr) return c.ReturnLong(0);
  if (sequence == nullptr) return c.ReturnLong(0);
  const float from = MemberReal(info, kFrom);
  const float to = MemberReal(info, kTo);
  SequenceSpan span;
  // The times are not snapped here, so the key test in IsAllowedSpan compares the seconds just as
  // the script gave them.
  span.start.SetSeconds(from);
  span.end.SetSeconds(to);
  span.loops = MemberLong(info, kLoops);
  // Any nonzero value is stored as 1, so a soft of 7 reads back as 1.
  span.soft = MemberLong(info, kSoft) != 0 ? 1 : 0;
  // Nothing has been changed up to this point, so a refused call leaves the old span whole.
  if (!IsAllowedSpan(sequence, from, to, span)) return c.ReturnLong(0);
  StopViewDrawing();
  SetSequenceSpan(sequence, span);
  c.ReturnLong(1);
}

// Wraps the new key and puts it into the sequence; nil (and the key freed)
// when either fails.
void InsertNewKey(const ApiCall& c, Sequence* sequence, Key* key, const Time& time) {
  // This function takes over the key from NewKey and CloneKey: it ends up either in the sequence
  // or deleted, and the callers must not touch it afterwards.
  ScriptObjectBlock* instance = MakeScriptKey(c.engine, key);
  if (instance == nullptr) {
    key->Delete(1);
    return c.ReturnNil();
  }
  // The time has to be set before insertion, since the key's place in the list follows from it.
  key->SetTime(time);
  StopViewDrawing();
  if (!sequence->InsertKey(key)) {
    key->Delete(1);
    return c.ReturnNil();
  }
  c.ReturnInstance(instance);
}

void NewKey(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 2);
  const float time = c.Real(1);
  Track* track = sequence ? sequence->GetTrack() : nullptr;
  Document* document = sequence ? sequence->GetDocument() : nullptr;
  // The track decides which kind of key is allocated, and the document supplies the frame rate.
  if (track == nullptr || document == nullptr) return c.ReturnNil();
  Key* key = AllocKey(track);
  if (key == nullptr) return c.ReturnNil();
  // A time of 1.5 at 25 frames per second gives 1.48, the start of frame 37. If a key already
  // holds the snapped time, the new one replaces it.
  InsertNewKey(c, sequence, key, SnapScriptTime(time, FpsOf(document)));
}

void GetFirstKey(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 1);
  if (sequence == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptKey(e, sequence->GetFirstKey()));
}

// KillKey and KillTimeKey: the key goes from whichever list holds it.
void KillKey(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  KillElement<Key>(e, sp, argc, kBaseKeyClass);
}

bool IsInSpan(Sequence* sequence, const Time& t) {
  // Both ends belong to the span: in a sequence from 1 to 3 a key may sit at exactly 3.
  return Time::GreaterEqual(t, sequence->GetStart()) && Time::LessEqual(t, sequence->GetEnd());
}

void CloneKey(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 3);
  const float time = c.Real(1);
  c.Instance(2, kBaseKeyClass);
  Key* source = c.Element<Key>(2);
  Document* document = sequence ? sequence->GetDocument() : nullptr;
  // The source may come from another sequence, even another object's. The frame rate is that of
  // the receiving sequence's document.
  if (document == nullptr || source == nullptr) return c.ReturnNil();
  // Range and occupancy are judged by the snapped time, the one the clone will get, not by the
  // time the script passed.
  const Time t = SnapScriptTime(time, FpsOf(document));
  // Unlike NewKey a clone never replaces a key.
  if (!IsInSpan(sequence, t) || sequence->FindKeyAt(t)) return c.ReturnNil();
  Key* copy = source->Clone(nullptr, 0);
  if (copy == nullptr) return c.ReturnNil();
  InsertNewKey(c, sequence, copy, t);
}

bool HasPSRKeys(int32_t trackType) {
  return trackType == TRACK_POSITION || trackType == TRACK_SCALE || trackType == TRACK_DIRECTION;
}

void SetTangents(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 2);
  const bool automatic = c.Real(1) != 0.0f;
  if (sequence == nullptr) return c.ReturnLong(0);
  // On other track types the call does nothing and still answers 1; 0 means that the sequence is
  // gone.
  if (HasPSRKeys(sequence->GetTrackType())) {
    StopViewDrawing();
    if (automatic)
      sequence->SetTangents();
    else
      sequence->ClearTangents();
  }
  c.ReturnLong(1);
}

void GetFirstTimeKey(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 1);
  if (sequence == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptKey(e, sequence->GetFirstTimeKey()));
}

void NewTimeKeyMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Sequence* sequence = ApiObjectOf<Sequence>(c, 2);
  const float position = c.Real(1);
  if (sequence == nullptr) return c.ReturnNil();
  // The position travels in the x component of the key's vector. It is no time, so it is not
  // snapped: 1.0 is accepted and 1.0001 refused.
  Key* key = NewTimeKey(Vector(position, 0.0f, 0.0f));
  if (key == nullptr) return c.ReturnNil();
  // Same order as in InsertNewKey: wrap first, then link, and delete the key if either fails.
  ScriptObjectBlock* instance = MakeScriptKey(e, key);
  if (instance == nullptr) {
    key->Delete(1);
    return c.ReturnNil();
  }
  StopViewDrawing();
  // Only positions 0..1 belong to the curve.
  if (!sequence->InsertTimeKey(key)) {
    key->Delete(1);
    return c.ReturnNil();
  }
  c.ReturnInstance(instance);
}

// --- BaseKey ---

template <bool Next>
void KeyNeighbour(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Key* key = ApiObjectOf<Key>(c, 1);
  if (key == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptKey(e, Next ? key->GetNext() : PrevOf(key)));
}

void GetTime(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Key* key = ApiObjectOf<Key>(c, 1);
  if (key == nullptr) return c.ReturnNil();
  c.ReturnFloat(key->GetTime().Get());
}

void SetTime(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Key* key = ApiObjectOf<Key>(c, 2);
  const float time = c.Real(1);
  Sequence* sequence = key ? key->GetSequence() : nullptr;
  Document* document = key ? key->GetDocument() : nullptr;
  if (sequence == nullptr || document == nullptr) return c.ReturnLong(0);
  // The snapped time is used in the range test below as well as for the move.
  const Time t = SnapScriptTime(time, FpsOf(document));
  if (!IsInSpan(sequence, t)) return c.ReturnLong(0);
  // Time-curve keys are ordered by position, not by time.
  if (key->FindHead() == sequence->GetTimeKeyList()) {
    if (sequence->FindKeyAt(t)) return c.ReturnLong(0);
    StopViewDrawing();
    key->SetTime(t);
    return c.ReturnLong(1);
  }
  // The evaluation relies on time order: the key moves to its place, unless
  // another key holds the time.
  StopViewDrawing();
  // MoveKey's result is the answer: a key set to the time it already has gives 1, and one sent to
  // a time held by another key gives 0.
  c.ReturnLong(sequence->MoveKey(key, t));
}

int32_t RegisterElementClass(ScriptEngine* engine, const char* name, const char* member,
                             ScriptClass** cls) {
  *cls = RegisterScriptClass(engine, name, nullptr);
  // The class must exist before a member can be added to it. cls is set even when the member then
  // fails, so callers have to go by the result, not by the pointer.
  return *cls != nullptr && RegisterScriptMember(engine, member, *cls, SE_MEMBER_PRIVATE) ? 1 : 0;
}

}  // namespace

Time SnapScriptTime(double seconds, int32_t fps) {
  Time t;
  // At 25 frames per second the shift is 0.002 s: 1.999 becomes 2.001 and lands on 2.0, while 1.99
  // becomes 1.992 and falls back to 1.96. fps must be above zero, since the shift divides by it.
  t.SetSeconds(seconds + 0.05 / double(fps));
  t.Quantize(fps);
  return t;
}

int32_t RegisterTrackClasses(ScriptEngine* engine) {
  if (!RegisterScriptConstants(engine, kTrackConstants)) return 0;
  ScriptClass* track = nullptr;
  const ScriptMethodRow trackMethods[] = {
      {"GetNext", TrackNeighbour<true>},
      {"GetPrev", TrackNeighbour<false>},
      {"GetType", TrackGetType},
      {"NewSequence", NewSequence},
      {"GetFirstSequence", GetFirstSequence},
      {"KillSequence", KillSequence},
  };
  if (!RegisterElementClass(engine, "BaseTrack", "spur", &track) ||
      !RegisterScriptMethods(engine, track, trackMethods))
    return 0;
  // Scripts create this record themselves with new, so it gets a constructor and open members,
  // while the element classes keep theirs private.
  ScriptClass* info = RegisterScriptClass(engine, kSequenceInfoClass, nullptr);
  const ScriptMethodRow infoConstructor[] = {{"constructor", SequenceInfoConstructor}};
  // The order is part of the contract: cells are addressed by index, so it must match the enum
  // kFrom, kTo, kLoops, kSoft.
  const char* const infoMembers[] = {"from", "to", "loops", "soft"};
  if (info == nullptr || !RegisterScriptMethods(engine, info, infoConstructor) ||
      !RegisterScriptMembers(engine, info, infoMembers))
    return 0;
  ScriptClass* sequence = nullptr;
  const ScriptMethodRow sequenceMethods[] = {
      {"GetNext", SequenceNeighbour<true>},
      {"GetPrev", SequenceNeighbour<false>},
      {"GetType", SequenceGetType},
      {"GetSequenceInfo", GetSequenceInfo},
      {"SetSequenceInfo", SetSequenceInfo},
      {"NewKey", NewKey},
      {"GetFirstKey", GetFirstKey},
      {"KillKey", KillKey},
      {"CloneKey", CloneKey},
      {"SetTangents", SetTangents},
      {"GetFirstTimeKey", GetFirstTimeKey},
      {"NewTimeKey", NewTimeKeyMethod},
      {"KillTimeKey", KillKey},
  };
  if (!RegisterElementClass(engine, kBaseSequenceClass, "seq", &sequence) ||
      !RegisterScriptMethods(engine, sequence, sequenceMethods))
    return 0;
  ScriptClass* key = nullptr;
  // Keys reach scripts under the class of their track, such as VisibilityKey, and still answer to
  // these four methods.
  const ScriptMethodRow keyMethods[] = {
      {"GetNext", KeyNeighbour<true>},
      {"GetPrev", KeyNeighbour<false>},
      {"GetTime", GetTime},
      {"SetTime", SetTime},
  };
  return RegisterElementClass(engine, kBaseKeyClass, "key", &key) && RegisterScriptMethods(engine, key, keyMethods);
}

}  // namespace vorlan
