#include "filters/kit/kept_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "scene/file_numbers.h"
#include "scene/scene_object.h"

namespace vorlan {

namespace {

// A float read, placed and written again rounds at each step: tens of units
// in the last place of the span's largest value, never more. A difference
// beyond is a number read otherwise, which the file's bytes must not hide.
constexpr double kReadingRounding = 4e-6;
// Axes composed through frames nearly flat or far out: tens of times that.
constexpr double kComposedRounding = 1e-4;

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
    if (kept.file.empty() || kept.id != id || kept.written != bytes) return bytes;
    return kept.file;
  } catch (const std::bad_alloc&) {
    // Short of memory the span goes out as we write it.
    return bytes;
  }
}

bool KeepFileNumbers(int32_t format, const ObjectSpans& file, const ObjectSpans& written, const SameNumbers& same) {
  std::vector<std::pair<SceneObject*, std::shared_ptr<FileNumbers>>> kept;
  try {
    for (const auto& [owner, ours] : written) {
      const auto found = file.find(owner);
      if (found == file.end()) {
        if (ours.empty()) continue;
        return false;
      }
      // The file's spans of each id in their order.
      std::unordered_map<uint32_t, std::vector<const PlaceSpan*>> byId;
      for (const PlaceSpan& span : found->second) byId[span.id].push_back(&span);
      std::unordered_map<uint32_t, size_t> rank;
      auto numbers = std::make_shared<FileNumbers>();
      numbers->format = format;
      numbers->spans.resize(ours.size());
      bool differs = false;
      for (size_t i = 0; i < ours.size(); ++i) {
        const PlaceSpan& span = ours[i];
        FileNumberSpan& out = numbers->spans[i];
        out.id = span.id;
        const size_t k = rank[span.id]++;
        const auto list = byId.find(span.id);
        if (list == byId.end() || k >= list->second.size()) return false;
        const std::string& theirs = list->second[k]->bytes;
        if (theirs == span.bytes) continue;
        if (theirs.size() != span.bytes.size() || !same(owner, span, theirs)) return false;
        out.written = span.bytes;
        out.file = theirs;
        differs = true;
      }
      if (differs) kept.emplace_back(owner, std::move(numbers));
    }
  } catch (const std::bad_alloc&) {
    // The objects then go out as we write them.
    return false;
  }
  for (auto& [owner, numbers] : kept) owner->SetFileNumbers(std::move(numbers));
  return true;
}

bool SameFloats(int32_t fixedBytes, const std::vector<FloatRun>& runs, float lengthScale, const std::string& ours,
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
      double largest = run.kind == FloatKind::kLength ? std::fabs(double(lengthScale)) : 1.0;
      if (run.kind == FloatKind::kDegrees) largest = 180.0;
      for (size_t i = at; i < end; ++i) {
        const double a = ourFloat(i), b = fileFloat(i);
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        largest = std::max({largest, std::fabs(a), std::fabs(b)});
      }
      const double allowed = (run.kind == FloatKind::kAxes ? kComposedRounding : kReadingRounding) * largest;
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
