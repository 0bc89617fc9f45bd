#pragma once
// A file's own numbers kept through a reading (scene/file_numbers.h), on both
// sides of a writer. A load runs the writer once over what it read, collecting
// each object's spans of place data, and keeps the file's bytes of a span where
// ours differ from them by no more than a reading's rounding; a save then writes
// the file's bytes for every span whose bytes come out as they did at the load,
// so a file read back and saved unchanged is the file it was read from. Nothing
// is searched or predicted: any change of the object, a parent or the export
// settings changes our bytes, and the span goes out as we write it.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorlan {

class SceneObject;

struct PlaceSpan {
  uint32_t id;
  std::string bytes;
};
// Each object's spans in the order met.
using ObjectSpans = std::unordered_map<SceneObject*, std::vector<PlaceSpan>>;

// The writer's side. The writer asks Captures before a span of place data of
// an object, gathers that span's bytes instead of writing them, and writes
// what Put gives back. Every pass of a writing meets the same spans.
class KeptNumbers {
 public:
  // format: the file-type hook of the writer.
  explicit KeptNumbers(int32_t format) : format_(format) {}
  // The load's run: every span of these objects is collected as written,
  // nothing is put in their place.
  void CollectFor(const std::unordered_set<const SceneObject*>* objects) { collectFor_ = objects; }
  // At the start of each pass of the writer.
  void BeginPass() { next_.clear(); }
  bool Captures(const SceneObject* owner) const;
  // The bytes to write for owner's next span, given ours.
  const std::string& Put(SceneObject* owner, uint32_t id, const std::string& bytes);
  // What the load's run collected; false when memory ran short on the way.
  const ObjectSpans& Collected() const { return collected_; }
  bool CollectedAll() const { return collectedAll_; }

 private:
  int32_t format_;
  const std::unordered_set<const SceneObject*>* collectFor_ = nullptr;
  ObjectSpans collected_;
  bool collectedAll_ = true;
  std::unordered_map<const SceneObject*, size_t> next_;  // each owner's span met next
};

// Whether the file's bytes of the owner's span say what ours say, but for a
// reading's rounding.
using SameNumbers = std::function<bool(SceneObject* owner, const PlaceSpan& ours, const std::string& file)>;

// The objects worked from owner's numbers besides its subtree (those aiming at
// it, the one it aims at), as the writer works them.
using WorkedFrom = std::function<void(SceneObject* owner, std::vector<SceneObject*>* out)>;

// After a load: each object of written (our writer's spans over what was read)
// keeps the file's bytes of the spans where they differ from ours, when every
// span we write for it has a span of the file of the same id, the same rank
// among the object's spans of that id and the same length, that same accepts.
// An object where one has none keeps nothing, nor does what is worked from it
// (its subtree and what worked names, in turn): a file's numbers kept beside
// ours could place them in a frame that neither wrote. The rest of the file
// keeps its numbers. The number of objects that keep nothing so; -1 when
// memory ran short, and nothing is kept.
int64_t KeepFileNumbers(int32_t format, const ObjectSpans& file, const ObjectSpans& written, const SameNumbers& same,
                        const WorkedFrom& worked);

// What a run of little-endian floats of a binary span holds.
enum class FloatKind : uint8_t {
  kLength,   // a place or size in the file's units: rounds at the size of the scene around it
  kRatio,    // a turn, a scale, a mapping coordinate: rounds at its own size, or 1
  kAxes,     // a frame's axes composed down a tree
  kDegrees,  // an angle in degrees: one of 180 is one of -180
  kOther,    // compared by the caller
};
struct FloatRun {
  int32_t count;  // -1: every float to the end of the span
  FloatKind kind;
};

// What a span's numbers were worked from.
struct SpanScale {
  float length = 0.0f;  // the size of the places above the owner, in the file's units
  int32_t frames = 1;   // the frames composed from the top down to the owner's own
};

// The rounding allowed between a file's float and ours, relative to the size
// of what it was worked from, through that many frames.
double ReadingRounding(int32_t frames);

// The common case of binary formats: a span of fixed bytes (counts, key
// headers) that must be equal, then runs of floats, each within the reading's
// rounding of the largest of its run (lengths: of scale.length too).
bool SameFloats(int32_t fixedBytes, const std::vector<FloatRun>& runs, const SpanScale& scale, const std::string& ours,
                const std::string& file);

}  // namespace vorlan
