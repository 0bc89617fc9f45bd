#include "filters/kit/kept_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "scene/file_numbers.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// Where the rounding allowed comes from, in units of a float's relative
// rounding u = 2^-24 (half a unit in the last place). Another program writes
// each float within tens of units in the last place of its value: up to 32
// units, 64 u, in the span's own numbers. Ours are worked from the file's
// frames from the top down: each frame's turn key (an angle of up to half a
// turn, in radians, and its axis) and axis lengths rounded so move its axes by
// (pi + 2) 64 u, and reading and writing compose it in float, a rounded
// product and sum an element each way, 8 u. A difference beyond is a number
// read otherwise, which the file's bytes must not hide.
constexpr double kUnitRounding = 0x1p-24;
constexpr double kOtherProgramUnits = 64;
constexpr double kUnitsPerFrame = (3.141592653589793 + 2) * kOtherProgramUnits + 8;

// Spans of our writer are known by their bytes' hash and length; never
// saved, so the hash of this process serves.
uint64_t HashOf(const std::string& bytes) {
  return uint64_t(std::hash<std::string_view>()(bytes));
}

const FileNumbers* NumbersOf(const SceneObject* owner, int32_t format) {
  const FileNumbers* numbers = owner ? owner->GetFileNumbers() : nullptr;
  return numbers && numbers->format == format ? numbers : nullptr;
}

float FloatAt(const std::string& bytes, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
  const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

bool KeptNumbers::Captures(const SceneObject* owner) const {
  if (collectFor_) return collectFor_->count(owner) > 0;
  return NumbersOf(owner, format_) != nullptr;
}

const std::string& KeptNumbers::Put(SceneObject* owner, uint32_t id, const std::string& bytes) {
  try {
    if (collectFor_) {
      collected_[owner].push_back({id, bytes});
      return bytes;
    }
    const FileNumbers* numbers = NumbersOf(owner, format_);
    if (!numbers) return bytes;
    const size_t at = next_[owner]++;
    if (at >= numbers->spans.size()) return bytes;
    const FileNumberSpan& kept = numbers->spans[at];
    // The span as the load's run wrote it: nothing it depends on changed.
    if (kept.file.empty() || kept.id != id || kept.length != bytes.size() || kept.written != HashOf(bytes))
      return bytes;
    return kept.file;
  } catch (const std::bad_alloc&) {
    // Short of memory the span goes out as we write it; a load keeps nothing.
    collectedAll_ = false;
    return bytes;
  }
}

double ReadingRounding(int32_t frames) {
  return (kOtherProgramUnits + kUnitsPerFrame * std::max(frames, 1)) * kUnitRounding;
}

namespace {

// The file's bytes of each span where they differ from ours; null where one
// has no match.
std::shared_ptr<FileNumbers> Match(int32_t format, SceneObject* owner, const std::vector<PlaceSpan>& ours,
                                   const std::vector<PlaceSpan>* theirs, const SameNumbers& same) {
  auto numbers = std::make_shared<FileNumbers>();
  numbers->format = format;
  if (ours.empty()) return numbers;
  if (!theirs) return nullptr;
  // The file's spans of each id in their order.
  std::unordered_map<uint32_t, std::vector<const PlaceSpan*>> byId;
  for (const PlaceSpan& span : *theirs) byId[span.id].push_back(&span);
  std::unordered_map<uint32_t, size_t> rank;
  numbers->spans.resize(ours.size());
  for (size_t i = 0; i < ours.size(); ++i) {
    const PlaceSpan& span = ours[i];
    FileNumberSpan& out = numbers->spans[i];
    out.id = span.id;
    const size_t k = rank[span.id]++;
    const auto list = byId.find(span.id);
    if (list == byId.end() || k >= list->second.size()) return nullptr;
    const std::string& file = list->second[k]->bytes;
    if (file == span.bytes) continue;
    if (file.size() != span.bytes.size() || !same(owner, span, file)) return nullptr;
    out.written = HashOf(span.bytes);
    out.length = uint32_t(span.bytes.size());
    out.file = file;
  }
  return numbers;
}

bool Differs(const FileNumbers& numbers) {
  return std::any_of(numbers.spans.begin(), numbers.spans.end(),
                     [](const FileNumberSpan& span) { return !span.file.empty(); });
}

}  // namespace

int64_t KeepFileNumbers(int32_t format, const ObjectSpans& file, const ObjectSpans& written, const SameNumbers& same,
                        const WorkedFrom& worked) {
  std::unordered_map<SceneObject*, std::shared_ptr<FileNumbers>> kept;
  std::unordered_set<SceneObject*> dropped;
  try {
    std::vector<SceneObject*> missed;
    for (const auto& [owner, ours] : written) {
      const auto found = file.find(owner);
      auto numbers = Match(format, owner, ours, found == file.end() ? nullptr : &found->second, same);
      if (!numbers) missed.push_back(owner);
      else if (Differs(*numbers)) kept.emplace(owner, std::move(numbers));
    }
    // What is worked from a miss keeps nothing either, in turn.
    std::vector<SceneObject*> more;
    while (!missed.empty()) {
      SceneObject* object = missed.back();
      missed.pop_back();
      if (!dropped.insert(object).second) continue;
      for (SceneObject* child = object->GetDown(); child; child = child->GetNext()) missed.push_back(child);
      more.clear();
      if (worked) worked(object, &more);
      missed.insert(missed.end(), more.begin(), more.end());
    }
  } catch (const std::bad_alloc&) {
    // The objects then go out as we write them.
    return -1;
  }
  for (auto& [owner, numbers] : kept) {
    if (!dropped.count(owner)) owner->SetFileNumbers(std::move(numbers));
  }
  return int64_t(dropped.size());
}

bool SameFloats(int32_t fixedBytes, const std::vector<FloatRun>& runs, const SpanScale& scale, const std::string& ours,
                const std::string& file) {
  if (ours.size() != file.size() || fixedBytes < 0 || size_t(fixedBytes) > ours.size()) return false;
  if (std::memcmp(ours.data(), file.data(), size_t(fixedBytes)) != 0) return false;
  const size_t floats = (ours.size() - size_t(fixedBytes)) / 4;
  if (size_t(fixedBytes) + 4 * floats != ours.size()) return false;
  const auto ourFloat = [&](size_t i) { return double(FloatAt(ours, size_t(fixedBytes) + 4 * i)); };
  const auto fileFloat = [&](size_t i) { return double(FloatAt(file, size_t(fixedBytes) + 4 * i)); };
  size_t at = 0;
  for (const FloatRun& run : runs) {
    const size_t end = run.count < 0 ? floats : std::min(floats, at + size_t(run.count));
    if (run.kind != FloatKind::kOther) {
      double largest = run.kind == FloatKind::kLength ? std::fabs(double(scale.length)) : 1.0;
      if (run.kind == FloatKind::kDegrees) largest = 180.0;
      for (size_t i = at; i < end; ++i) {
        const double a = ourFloat(i), b = fileFloat(i);
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        largest = std::max({largest, std::fabs(a), std::fabs(b)});
      }
      const double allowed = ReadingRounding(scale.frames) * largest;
      for (size_t i = at; i < end; ++i) {
        const double difference = ourFloat(i) - fileFloat(i);
        const double apart = run.kind == FloatKind::kDegrees ? std::remainder(difference, 360.0) : difference;
        if (std::fabs(apart) > allowed) return false;
      }
    }
    at = end;
  }
  return at == floats;
}

}  // namespace vorlan
