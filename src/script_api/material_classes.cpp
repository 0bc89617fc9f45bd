/*
 * Gives scripts the Material class and one Info class per channel of a standard material. A table
 * indexed by channel joins each Info class to its own members and to a function that makes a
 * default channel; registration, constructors, reading and storing all work from it.
 * GetChannelInfo finds the row from the class of the instance passed in and copies the channel
 * into it. SetChannelInfo first reads the instance into a ChannelValues and checks its ranges, and
 * only then writes to the material. Member order matters throughout, because values are found by
 * index and not by name.
 */
#include "script_api/material_classes.h"

#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "materials/material_channel.h"
#include "materials/material_preview_thread.h"
#include "materials/standard_material.h"
#include "script/script_interface.h"
#include "script/script_value.h"
#include "script_api/element_methods.h"
#include "script_api/instance_wrappers.h"
#include "script_api/text_member.h"

namespace vorlan {

namespace {

constexpr const char* kChannelInfoClass = "ChannelInfo";

// An own member of a channel class: where it lives in the channel, and how a
// script sees it. The glow's inner strength is a real exchanged as a whole
// number.
enum class MemberKind { kLong, kReal, kVector, kRealAsLong };

// One row describes a member for registration, reading and storing alike, so adding a member to a
// channel class means adding a row to its table.
struct ChannelMember {
  const char* name;
  MemberKind kind;
  // Returns an untyped address, which the callers cast according to kind. The kind must therefore
  // match the field: int32_t for kLong, float for kReal and kRealAsLong, Vector for kVector.
  void* (*at)(MaterialChannel* channel);
  // For a long that indexes a table: the range it must lie in (low > high: any).
  int32_t low = 0;
  // With the default pair 0 and -1 the range is empty, which OutOf takes to mean unchecked.
  int32_t high = -1;
};

// The downcast requires that the channel really is a Channel. Callers meet this by taking the
// table row and the channel with the same index.
template <class Channel, auto Field>
void* FieldOf(MaterialChannel* channel) {
  return &(static_cast<Channel*>(channel)->*Field);
}

template <class Channel, auto Field>
constexpr ChannelMember Own(const char* name, MemberKind kind, int32_t low = 0, int32_t high = -1) {
  return {name, kind, FieldOf<Channel, Field>, low, high};
}

using enum MemberKind;

// Position in a member table fixes the index in the script class: own members follow the six
// common ones, so fresnel is member 6 and n is member 7.
constexpr ChannelMember kTransparencyMembers[] = {
    Own<TransparencyChannel, &TransparencyChannel::fresnel>("fresnel", kLong),
    Own<TransparencyChannel, &TransparencyChannel::n>("n", kReal),
};
constexpr ChannelMember kEnvironmentMembers[] = {
    Own<EnvironmentChannel, &EnvironmentChannel::x_tiles>("x_tiles", kReal),
    Own<EnvironmentChannel, &EnvironmentChannel::y_tiles>("y_tiles", kReal),
};
constexpr ChannelMember kFogMembers[] = {Own<FogChannel, &FogChannel::distance>("distance", kReal)};
constexpr ChannelMember kBumpMembers[] = {Own<BumpChannel, &BumpChannel::bump>("bump", kReal)};
constexpr ChannelMember kGenlockMembers[] = {Own<GenlockChannel, &GenlockChannel::delta>("delta", kVector)};
// The highlight mode indexes the shading's table: plastic or metal.
constexpr ChannelMember kHighlightMembers[] = {
    Own<HighlightChannel, &HighlightChannel::width>("width", kReal),
    Own<HighlightChannel, &HighlightChannel::height>("height", kReal),
    Own<HighlightChannel, &HighlightChannel::shader>("shader", kLong, 0, 1),
};
// With six entries this is the longest table, and it exactly fills ChannelValues::own. A longer
// one needs that array enlarged as well.
constexpr ChannelMember kGlowMembers[] = {
    Own<GlowChannel, &GlowChannel::inner>("inner", kRealAsLong),
    Own<GlowChannel, &GlowChannel::outer>("outer", kReal),
    Own<GlowChannel, &GlowChannel::radius>("radius", kReal),
    Own<GlowChannel, &GlowChannel::random>("random", kReal),
    Own<GlowChannel, &GlowChannel::frequency>("frequency", kReal),
    Own<GlowChannel, &GlowChannel::usematcol>("usematcol", kLong),
};
constexpr ChannelMember kDisplacementMembers[] = {
    Own<DisplacementChannel, &DisplacementChannel::strength>("strength", kReal),
    Own<DisplacementChannel, &DisplacementChannel::height>("height", kReal),
};

// Joins a script class to one kind of channel. Classes without own members keep a null table with
// a count of 0, so the loops over own members do not run.
struct ChannelClass {
  const char* name;
  const ChannelMember* members = nullptr;
  int32_t memberCount = 0;
  // A fresh channel of the class, whose values are the defaults.
  MaterialChannel* (*make)() = nullptr;
};

// The caller owns the new channel and must delete it.
template <class Channel>
MaterialChannel* Make() {
  return new Channel;
}

// The length is deduced from the array, so memberCount follows the table when rows are added.
template <class Channel, size_t N>
constexpr ChannelClass Row(const char* name, const ChannelMember (&members)[N]) {
  return {name, members, int32_t(N), Make<Channel>};
}
template <class Channel>
constexpr ChannelClass Row(const char* name) {
  return {name, nullptr, 0, Make<Channel>};
}

// By channel index.
constexpr ChannelClass kChannelClasses[StandardMaterial::kChannelCount] = {
    Row<ColorChannel>("ColorInfo"),
    Row<LuminanceChannel>("LuminanceInfo"),
    Row<TransparencyChannel>("TransparencyInfo", kTransparencyMembers),
    Row<ReflectionChannel>("ReflectionInfo"),
    Row<EnvironmentChannel>("EnvInfo", kEnvironmentMembers),
    Row<FogChannel>("FogInfo", kFogMembers),
    Row<BumpChannel>("BumpInfo", kBumpMembers),
    Row<GenlockChannel>("GenlockInfo", kGenlockMembers),
    Row<HighlightChannel>("HighlightInfo", kHighlightMembers),
    Row<HighlightColorChannel>("HColorInfo"),
    Row<GlowChannel>("GlowInfo", kGlowMembers),
    Row<DisplacementChannel>("DisplacementInfo", kDisplacementMembers),
};

// Indices of the members inherited from ChannelInfo, in the order RegisterMaterialClasses
// registers them. The two lists must change together. kCommonMembers is their count, 6, and so
// also the index of the first own member.
enum { kUsed, kCol, kColS, kTex, kTexS, kInter, kCommonMembers };

// The first channel class the instance belongs to; -1 for none.
int32_t ChannelIndexOf(ScriptEngine* engine, const ScriptValue& instance) {
  // A class that is not registered is passed over. When nothing matches, the -1 makes the Get and
  // Set methods return 0.
  for (int32_t i = 0; i < int32_t(std::size(kChannelClasses)); ++i) {
    const ScriptValue* cls = FindScriptClass(engine, kChannelClasses[i].name);
    if (cls && instance.InstanceOf(*cls) > 0) return i;
  }
  return -1;
}

// The instance's members := the channel's values (used is the material's
// flag); false at the first missing member or string not made.
bool FillChannelInfo(ScriptEngine* engine, int32_t used, MaterialChannel* channel,
                     const ChannelClass& row, const ScriptValue& instance) {
  for (int32_t i = 0; i < kCommonMembers; ++i) {
    // The texture name is handled apart because making its string can fail, unlike the plain
    // values below. Members written before a failure keep their new values.
    if (i == kTex) {
      if (!SetTextMember(engine, instance, i, channel->tex)) return false;
      continue;
    }
    ScriptValue* cell = instance.GetMember(i);
    if (cell == nullptr) return false;
    switch (i) {
      case kUsed: cell->SetLong(used); break;
      case kCol: cell->SetVector(channel->col); break;
      case kColS: cell->SetFloat(channel->col_s); break;
      case kTexS: cell->SetFloat(channel->tex_s); break;
      default: cell->SetLong(channel->inter); break;
    }
  }
  for (int32_t i = 0; i < row.memberCount; ++i) {
    // Own members start after the common ones: for a fog channel, distance is member 6 + 0.
    ScriptValue* own = instance.GetMember(kCommonMembers + i);
    if (own == nullptr) return false;
    const ChannelMember& m = row.members[i];
    void* field = m.at(channel);
    switch (m.kind) {
      case kLong: own->SetLong(*static_cast<int32_t*>(field)); break;
      case kReal: own->SetFloat(*static_cast<float*>(field)); break;
      case kVector: own->SetVector(*static_cast<Vector*>(field)); break;
      // The conversion drops the fraction, so an inner strength of 1.75 reaches the script as 1,
      // and storing that instance again makes it 1.0.
      case kRealAsLong: own->SetLong(int32_t(*static_cast<float*>(field))); break;
    }
  }
  return true;
}

// The values the instance holds for a channel of the row, read all before
// anything is stored.
struct ChannelValues {
  // Doubles as the number of members to store, and shows whether the instance was complete: a fog
  // instance needs 7.
  int32_t count = 0;  // members present, up to the first missing one
  // Cleared by one bad index and never set again, so a later good member cannot hide it.
  bool inRange = true;
  int32_t used = 0;
  Vector col;
  float col_s = 0.0f;
  char tex[kTextureNameLength] = {};
  float tex_s = 0.0f;
  int32_t inter = 0;
  // The own members, as stored.
  struct Own {
    // Which of the three is filled depends on the member's kind: l for kLong, f for kReal and
    // kRealAsLong, v for kVector.
    int32_t l = 0;
    float f = 0.0f;
    Vector v;
  } own[6];
};

// For the highlight's shader, with range 0 to 1, the value 2 is out and 1 is not. If low is above
// high, no value is out.
bool OutOf(int32_t value, int32_t low, int32_t high) {
  return low <= high && (value < low || value > high);
}

// The texture interpolation indexes the sampling filters: None .. SAT.
constexpr int32_t kInterpolationLast = 7;

ChannelValues ReadChannelInfo(const ChannelClass& row, const ScriptValue& instance) {
  ChannelValues v;
  for (; v.count < kCommonMembers + row.memberCount; ++v.count) {
    const ScriptValue* cell = instance.GetMember(v.count);
    // This break leaves the loop, since it stands before the switch; those inside the switch only
    // end their case. Reading thus stops at the first missing member, with count at its index.
    if (cell == nullptr) break;
    switch (v.count) {
      case kUsed: v.used = cell->GetLong(); break;
      case kCol: cell->GetVector(&v.col); break;
      case kColS: v.col_s = float(cell->GetFloat()); break;
      case kTex: CopyScriptText(v.tex, kTextureNameLength, *cell); break;
      case kTexS: v.tex_s = float(cell->GetFloat()); break;
      case kInter:
        v.inter = cell->GetLong();
        // Reading goes on after a bad value; StoreChannelInfo rejects the whole set afterwards.
        if (OutOf(v.inter, 0, kInterpolationLast)) v.inRange = false;
        break;
      default: {
        const ChannelMember& m = row.members[v.count - kCommonMembers];
        ChannelValues::Own& own = v.own[v.count - kCommonMembers];
        switch (m.kind) {
          case kLong:
            own.l = cell->GetLong();
            if (OutOf(own.l, m.low, m.high)) v.inRange = false;
            break;
          case kReal: own.f = float(cell->GetFloat()); break;
          case kVector: cell->GetVector(&own.v); break;
          // The script's whole number becomes a float here, so storing can treat this kind like
          // kReal.
          case kRealAsLong: own.f = float(cell->GetLong()); break;
        }
      }
    }
  }
  return v;
}

// The members read go into the material; nothing when a long that indexes a
// table lies outside it. True when every member was stored.
bool StoreChannelInfo(StandardMaterial* mat, int32_t index, const ChannelClass& row,
                      const ScriptValue& instance) {
  // Everything is read before the material is touched, so an out-of-range value in the last member
  // also keeps the earlier ones from being stored.
  const ChannelValues v = ReadChannelInfo(row, instance);
  if (!v.inRange) return false;
  MaterialChannel* channel = mat->channels[index];
  // Stops at the first member the instance lacks. Those before it are still stored, and the final
  // comparison then returns false.
  for (int32_t i = 0; i < v.count; ++i) {
    switch (i) {
      case kUsed: mat->used[index] = v.used; break;
      case kCol: channel->col = v.col; break;
      case kColS: channel->col_s = v.col_s; break;
      // Copies the full kTextureNameLength bytes, terminator included, so the channel's text must
      // be at least that long.
      case kTex: std::memcpy(channel->tex, v.tex, sizeof v.tex); break;
      case kTexS: channel->tex_s = v.tex_s; break;
      case kInter: channel->inter = v.inter; break;
      default: {
        const ChannelMember& m = row.members[i - kCommonMembers];
        const ChannelValues::Own& own = v.own[i - kCommonMembers];
        void* field = m.at(channel);
        // The last branch serves both kReal and kRealAsLong, whose values are already floats in
        // own.f.
        if (m.kind == kLong)
          *static_cast<int32_t*>(field) = own.l;
        else if (m.kind == kVector)
          *static_cast<Vector*>(field) = own.v;
        else
          *static_cast<float*>(field) = own.f;
      }
    }
  }
  return v.count == kCommonMembers + row.memberCount;
}

void GetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Material* mat = ApiObjectOf<Material>(c, 1);
  // An instance with no material behind it yields nil here and in GetNext and GetPrev, while
  // SetName and Update return 0.
  if (mat == nullptr) return c.ReturnNil();
  c.ReturnText(mat->GetName());
}

void SetName(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Material* mat = ApiObjectOf<Material>(c, 2);
  c.Type(1, SV_STRING);
  if (mat == nullptr) return c.ReturnLong(0);
  // A longer name is cut to fit this buffer before the material receives it.
  char name[kMaterialNameLength];
  CopyScriptText(name, sizeof name, c.Arg(1));
  mat->SetName(name);
  c.ReturnLong(1);
}

void GetNext(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Material* mat = ApiObjectOf<Material>(c, 1);
  if (mat == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptMaterial(e, mat->GetNext()));
}

// The first material's predecessor is the list head.
void GetPrev(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Material* mat = ApiObjectOf<Material>(c, 1);
  Material* prev = mat ? PrevOf(mat) : nullptr;
  if (prev == nullptr) return c.ReturnNil();
  c.ReturnInstance(MakeScriptMaterial(e, prev));
}

// A new editor texture and preview at once, for a material of a document.
void Update(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Material* mat = ApiObjectOf<Material>(c, 1);
  Document* document = mat ? mat->GetDocument() : nullptr;
  // Rendering the preview needs the document, so a material outside one returns 0 and keeps its
  // editor texture.
  if (document == nullptr) return c.ReturnLong(0);
  mat->FreeEditorTexture();
  RenderMaterialPreview(0, document, mat);
  c.ReturnLong(1);
}

// One body serves both directions: Store is fixed at compile time and picks SetChannelInfo when
// true, GetChannelInfo when false.
template <bool Store>
void ChannelInfoMethod(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  Material* mat = ApiObjectOf<Material>(c, 2);
  c.Instance(1, kChannelInfoClass);
  // The cast is valid only after the type check, as the channels belong to StandardMaterial. Other
  // materials keep index at -1 and return 0.
  auto* standard = mat && mat->GetType() == MATERIAL_STANDARD ? static_cast<StandardMaterial*>(mat) : nullptr;
  const int32_t index = standard ? ChannelIndexOf(e, c.Arg(1)) : -1;
  if (index < 0) return c.ReturnLong(0);
  const ChannelClass& row = kChannelClasses[index];
  const bool whole = Store ? StoreChannelInfo(standard, index, row, c.Arg(1))
                           : FillChannelInfo(e, standard->used[index], standard->channels[index], row,
                                             c.Arg(1));
  // 0 can also mean a partial transfer, when a member was missing partway through.
  c.ReturnLong(whole ? 1 : 0);
}

// The constructor of channel class I: the defaults of a fresh channel.
template <int32_t I>
void ChannelInfoConstructor(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  // The channel class comes from the template argument, because a handler's parameters do not say
  // which class it was registered for.
  ApiCall c(e, sp, argc);
  c.Count(1);
  c.Instance(0, kChannelClasses[I].name);
  MaterialChannel* fresh = kChannelClasses[I].make();
  // used is passed as 0 because that flag belongs to a material, and a fresh channel has none.
  const bool filled = FillChannelInfo(e, 0, fresh, kChannelClasses[I], c.Arg(0));
  // Deleted before the result is tested, so that both returns release it.
  delete fresh;
  if (!filled) return c.ReturnNil();
  c.Return(c.Arg(0));
}

// Expands the indices into one constructor per row, so entry i of the array belongs to row i of
// kChannelClasses.
template <size_t... I>
constexpr auto ConstructorTable(std::index_sequence<I...>) {
  return std::array<ScriptHandler, sizeof...(I)>{ChannelInfoConstructor<int32_t(I)>...};
}

int32_t RegisterChannelClasses(ScriptEngine* engine) {
  constexpr auto constructors = ConstructorTable(std::make_index_sequence<std::size(kChannelClasses)>());
  for (size_t i = 0; i < std::size(kChannelClasses); ++i) {
    const ChannelClass& row = kChannelClasses[i];
    // Deriving from ChannelInfo gives each class the six common members ahead of its own, which
    // the index arithmetic above relies on.
    ScriptClass* cls = RegisterScriptClass(engine, row.name, kChannelInfoClass);
    if (cls == nullptr ||
        !RegisterScriptMethod(engine, "constructor", cls, SE_METHOD_PUBLIC, constructors[i]))
      return 0;
    // Registers in table order, which keeps own member m at index kCommonMembers + m.
    for (int32_t m = 0; m < row.memberCount; ++m)
      if (!RegisterScriptMember(engine, row.members[m].name, cls, SE_MEMBER_PUBLIC)) return 0;
  }
  return 1;
}

}  // namespace

// Returns 0 at the first registration that fails, and whatever was registered before it stays
// registered.
int32_t RegisterMaterialClasses(ScriptEngine* engine) {
  ScriptClass* material = RegisterScriptClass(engine, "Material", nullptr);
  const ScriptMethodRow methods[] = {
      {"GetName", GetName},
      {"SetName", SetName},
      {"GetNext", GetNext},
      {"GetPrev", GetPrev},
      {"Update", Update},
      {"GetChannelInfo", ChannelInfoMethod<false>},
      {"SetChannelInfo", ChannelInfoMethod<true>},
  };
  if (material == nullptr || !RegisterScriptMember(engine, "mat", material, SE_MEMBER_PRIVATE) ||
      !RegisterScriptMethods(engine, material, methods))
    return 0;
  ScriptClass* info = RegisterScriptClass(engine, kChannelInfoClass, nullptr);
  const char* const members[] = {"used", "col", "col_s", "tex", "tex_s", "inter"};
  // ChannelInfo and its members must exist before the channel classes that name it as their base,
  // and the short-circuit keeps that order.
  return info && RegisterScriptMembers(engine, info, members) && RegisterChannelClasses(engine);
}

}  // namespace vorlan
