/*
 * Gives scripts access to scene tags: a base class that walks an object's tag list, and derived
 * classes that copy settings between a native tag and a script record. A native method wraps its
 * call in an ApiCall, gets the tag behind the script instance, and returns nil or 0 when that tag
 * is gone. Display, kinematic, motion blur and shadow settings go through shared templates driven
 * by member tables, while smoothing, URL and texture have methods of their own. RegisterTagClasses
 * names as parent the class that RegisterTagBaseClass registers.
 */
#include "script_api/tag_classes.h"

#include "scene/display_info.h"
#include "scene/scene_object.h"
#include "scene/tags/display_tag.h"
#include "scene/tags/kinematic_tag.h"
#include "scene/tags/object_property_tags.h"
#include "scene/tags/smoothing_tag.h"
#include "scene/tags/tag.h"
#include "scene/tags/texture_tag.h"
#include "script/script_interface.h"
#include "script/script_value.h"
#include "script_api/element_methods.h"
#include "script_api/info_records.h"
#include "script_api/instance_wrappers.h"
#include "script_api/key_classes.h"
#include "script_api/text_member.h"

namespace vorlan {

namespace {

constexpr const char* kBaseTagClass = "BaseTag";
constexpr const char* kURLInfoClass = "URLInfo";

// The smoothing tag keeps its angle as a field of its own.
struct SmoothingRecord {
  // Read from a default-built tag, so a new script record follows the tag's own default without a
  // second constant to keep in step.
  float angle = SmoothingTag().angle;
};

// A row ties a script name to a value kind and a byte offset in the native struct. Kind and field
// type must match, because the value is reached through the offset alone.
constexpr InfoMember kSmoothingMembers[] = {
    {"angle", InfoField::kReal, offsetof(SmoothingRecord, angle)}};
constexpr InfoClass kSmoothingInfo =
    MakeInfoClass<SmoothingRecord>("SmoothingInfo", kSmoothingMembers);

// The script record runs in the reverse order of the tag's; the mode indexes
// the views' drawing tables.
constexpr InfoMember kDisplayMembers[] = {
    {"hide_editor", InfoField::kLong, offsetof(DisplayInfo, hide_editor)},
    {"hide_render", InfoField::kLong, offsetof(DisplayInfo, hide_render)},
    {"display", InfoField::kLong, offsetof(DisplayInfo, display), 0, DISPLAY_GOURAUD,
     DISPLAY_AS_OBJECT},
};
// Only display carries limits. In the tests mode 3 is stored, while mode 6 makes the whole store
// fail and leaves the tag's other members as they were.
constexpr InfoClass kDisplayInfo = MakeInfoClass<DisplayInfo>("DisplayInfo", kDisplayMembers);

// The script names differ from the native field names. A native field can be renamed freely, but
// changing a string here breaks existing scripts.
constexpr InfoMember kKinematicMembers[] = {
    {"h", InfoField::kLong, offsetof(KinematicTagData, limit_h)},
    {"p", InfoField::kLong, offsetof(KinematicTagData, limit_p)},
    {"b", InfoField::kLong, offsetof(KinematicTagData, limit_b)},
    {"min", InfoField::kVector, offsetof(KinematicTagData, minimum)},
    {"max", InfoField::kVector, offsetof(KinematicTagData, maximum)},
    {"damp", InfoField::kReal, offsetof(KinematicTagData, damping)},
};
constexpr InfoClass kKinematicInfo =
    MakeInfoClass<KinematicTagData>("KinematicInfo", kKinematicMembers);

constexpr InfoMember kMotionblurMembers[] = {
    {"strength", InfoField::kReal, offsetof(MotionblurTagData, strength)}};
constexpr InfoClass kMotionblurInfo =
    MakeInfoClass<MotionblurTagData>("MotionblurInfo", kMotionblurMembers);

constexpr InfoMember kShadowMembers[] = {
    {"cast", InfoField::kLong, offsetof(ShadowTagData, cast)},
    {"receive", InfoField::kLong, offsetof(ShadowTagData, receive)},
};
constexpr InfoClass kShadowInfo = MakeInfoClass<ShadowTagData>("ShadowInfo", kShadowMembers);

void GetNextTag(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  // The number is the argument count including the instance, which is argument 0. Methods that
  // take a record pass 2 and find it in argument 1.
  Tag* tag = ApiObjectOf<Tag>(c, 1);
  if (tag == nullptr) return c.ReturnNil();
  // The last tag has no successor. The null goes straight to MakeScriptTag and reaches the script
  // as nil.
  c.ReturnInstance(MakeScriptTag(e, tag->GetNext()));
}

// The first tag's predecessor is the list head, which is no tag of the object.
void GetPrevTag(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Tag* tag = ApiObjectOf<Tag>(c, 1);
  // A tag that is gone and a tag that is first in the list both give null here, so a script sees
  // nil for either.
  Tag* prev = tag ? PrevOf(tag) : nullptr;
  if (prev == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptTag(e, prev));
}

void GetTagType(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Tag* tag = ApiObjectOf<Tag>(c, 1);
  // Returns nil and not 0, so a missing tag can't be mistaken for a type number.
  if (tag == nullptr) return c.ReturnNil();
  c.ReturnLong(tag->GetType());
}

// The smoothing angle through its one-member record.
template <bool Store>
void SmoothingMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  SmoothingTag* tag = ApiObjectOf<SmoothingTag>(c, 2);
  // The record's class is checked before the exit for a missing tag, so a wrong record raises
  // ExBadType whether or not the tag still exists.
  c.Instance(1, kSmoothingInfo.name);
  if (tag == nullptr) return c.ReturnLong(0);
  SmoothingRecord record{tag->angle};
  // Storing moves the script's value into the local record, reading moves the record's value out
  // to the script.
  bool whole = Store ? StoreInfo(c.Arg(1), kSmoothingInfo, &record)
                     : ReadInfo(e, c.Arg(1), kSmoothingInfo, &record);
  // Runs in both directions. After a read the record still holds the tag's own angle, so this
  // writes back the same value.
  tag->angle = record.angle;
  c.ReturnLong(whole ? 1 : 0);
}

// url and info: new strings when read; when written cut to 255 characters.
bool FillUrl(ScriptEngine* engine, const URLTagData& data, const ScriptValue& instance) {
  // Index 0 is url and 1 is info, the order in which RegisterUrlInfo lists the members. Changing
  // one order means changing the other, in StoreUrl as well.
  for (int32_t i = 0; i < 2; ++i) {
    // The text is set through the instance and an index, not through a member pointer fetched
    // earlier: making a string can trigger a collection that moves the instance.
    if (!SetTextMember(engine, instance, i, i == 0 ? data.url : data.info)) return false;
  }
  return true;
}

// A member that holds no string empties its field.
bool StoreUrl(URLTagData* data, const ScriptValue& instance) {
  for (int32_t i = 0; i < 2; ++i) {
    // Fetched anew for each member and used at once, so no pointer is held from one pass to the
    // next.
    const ScriptValue* cell = instance.GetMember(i);
    if (cell == nullptr) return false;
    char* field = i == 0 ? data->url : data->info;
    // One size limit serves both fields. A text of 300 characters is stored as its first 255.
    CopyScriptText(field, kURLTextBytes, *cell);
  }
  return true;
}

template <bool Store>
void UrlMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  URLTag* tag = ApiObjectOf<URLTag>(c, 2);
  c.Instance(1, kURLInfoClass);
  if (tag == nullptr) return c.ReturnLong(0);
  // Gives 1 only when both members went through. Both branches are compiled for either value of
  // Store, so both helpers must accept these arguments.
  c.ReturnLong((Store ? StoreUrl(&tag->data, c.Arg(1)) : FillUrl(e, tag->data, c.Arg(1))) ? 1 : 0);
}

void UrlInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  c.Instance(0, kURLInfoClass);
  if (!FillUrl(e, URLTagData(), c.Arg(0))) return c.ReturnNil();
  c.Return(c.Arg(0));
}

int32_t RegisterUrlInfo(ScriptEngine* engine) {
  ScriptClass* cls = RegisterScriptClass(engine, kURLInfoClass, nullptr);
  // The positions in this list are the member indexes that FillUrl and StoreUrl use.
  const char* const members[] = {"url", "info"};
  return cls && RegisterScriptMethod(engine, "constructor", cls, SE_METHOD_PUBLIC, UrlInfoConstructor) &&
         RegisterScriptMembers(engine, cls, members);
}

// Used here only to check the argument's class. RegisterTagClasses does not register TextureInfo,
// so that class has to be registered separately.
constexpr const char* kTextureInfoClass = "TextureInfo";

void GetTextureInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureTag* tag = ApiObjectOf<TextureTag>(c, 2);
  c.Instance(1, kTextureInfoClass);
  // Reading needs no document, so it also works for a tag that is on no object.
  c.ReturnLong(tag ? FillTextureInfo(e, tag->data, c.Arg(1)) : 0);
}

// The material is looked up in the document of the tag's object.
void SetTextureInfo(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  TextureTag* tag = ApiObjectOf<TextureTag>(c, 2);
  c.Instance(1, kTextureInfoClass);
  // A tag without an object, or an object without a document, leaves the document null. The
  // material name can't be looked up then, and the test's loose tag gets 0.
  SceneObject* object = tag ? tag->GetObject() : nullptr;
  Document* document = object ? object->GetDocument() : nullptr;
  c.ReturnLong(tag ? StoreTextureInfo(document, c.Arg(1), &tag->data) : 0);
}

// Taking the rows as an array reference carries their number along, so a new method needs only a
// new row.
template <size_t N>
int32_t RegisterTag(ScriptEngine* engine, const char* name, const ScriptMethodRow (&methods)[N]) {
  ScriptClass* cls = RegisterScriptClass(engine, name, kBaseTagClass);
  return cls && RegisterScriptMethods(engine, cls, methods);
}

// For tags without methods of their own: scripts can tell them apart by class name and still use
// the methods of BaseTag.
int32_t RegisterPlainTag(ScriptEngine* engine, const char* name) {
  return RegisterScriptClass(engine, name, kBaseTagClass) ? 1 : 0;
}

// Registers the record class, then the tag class with its getter and setter, and stops if the
// first step fails. Field is a pointer to the tag's data member and Info refers to a constant
// table. Both are fixed at compile time, so the native functions need no data of their own.
template <class Object, auto Field, const InfoClass& Info>
int32_t RegisterInfoTag(ScriptEngine* engine, const char* tagClass, const char* getter,
                        const char* setter) {
  if (!RegisterInfoClass(engine, Info, InfoConstructor<Info>)) return 0;
  const ScriptMethodRow methods[] = {
      {getter, GetInfoMethod<Object, Field, Info>},
      {setter, SetInfoMethod<Object, Field, Info, StoreInfo>},
  };
  return RegisterTag(engine, tagClass, methods);
}

}  // namespace

int32_t RegisterTagBaseClass(ScriptEngine* engine) {
  ScriptClass* cls = RegisterScriptClass(engine, kBaseTagClass, nullptr);
  const ScriptMethodRow methods[] = {
      {"GetNext", GetNextTag},
      {"GetPrev", GetPrevTag},
      {"GetType", GetTagType},
  };
  return cls && RegisterScriptMember(engine, "tag", cls, SE_MEMBER_PRIVATE) &&
         RegisterScriptMethods(engine, cls, methods);
}

int32_t RegisterTagClasses(ScriptEngine* engine) {
  // Both rows come from one template, and the true variant is the one that changes the tag.
  const ScriptMethodRow smoothing[] = {
      {"GetSmoothingInfo", SmoothingMethod<false>},
      {"SetSmoothingInfo", SmoothingMethod<true>},
  };
  const ScriptMethodRow texture[] = {
      {"GetTextureInfo", GetTextureInfo},
      {"SetTextureInfo", SetTextureInfo},
  };
  const ScriptMethodRow url[] = {
      {"GetURLInfo", UrlMethod<false>},
      {"SetURLInfo", UrlMethod<true>},
  };
  // The chain stops at the first failure and returns 0, but classes registered before that point
  // are not removed. The Info classes of the smoothing and URL tags are registered just ahead of
  // the tags that use them.
  return RegisterPlainTag(engine, "AnchorTag") && RegisterPlainTag(engine, "ProtectionTag") &&
         RegisterPlainTag(engine, "ActivationTag") && RegisterTag(engine, "TextureTag", texture) &&
         RegisterInfoClass(engine, kSmoothingInfo, InfoConstructor<kSmoothingInfo>) &&
         RegisterTag(engine, "SmoothingTag", smoothing) &&
         RegisterInfoTag<DisplayTag, &DisplayTag::info, kDisplayInfo>(
             engine, "DisplayTag", "GetDisplayInfo", "SetDisplayInfo") &&
         RegisterInfoTag<KinematicTag, &KinematicTag::data, kKinematicInfo>(
             engine, "KinematicTag", "GetKinematicInfo", "SetKinematicInfo") &&
         RegisterInfoTag<MotionblurTag, &MotionblurTag::data, kMotionblurInfo>(
             engine, "MotionblurTag", "GetMotionblurInfo", "SetMotionblurInfo") &&
         RegisterInfoTag<ShadowTag, &ShadowTag::data, kShadowInfo>(
             engine, "ShadowTag", "GetShadowInfo", "SetShadowInfo") &&
         RegisterUrlInfo(engine) && RegisterTag(engine, "URLTag", url);
}

}  // namespace vorlan
