/*
 * Produces the characters of a text export and the table of its material names. AllocateOutput has
 * to succeed first, because the other methods use its blocks without testing them. PutLong goes
 * through Put, and Put through Flush, which alone writes to the file and sets error_. The
 * destructor frees the blocks without flushing, so the last characters reach the file only if
 * Flush is called before.
 */
#include "filters/kit/export_text_output.h"

#include <cstring>
#include <unordered_set>

#include "filters/kit/bounded_strings.h"
#include "filters/kit/export_identifiers.h"
#include "platform/os/memory.h"
#include "platform/os/number_text.h"
#include "platform/os/text.h"
#include "scene/documents/document.h"
#include "scene/material.h"

namespace vorlan {

namespace {

constexpr int32_t kNumberTextTag = 54321;
constexpr int32_t kOutputTag = 54322;
constexpr int32_t kNumberTextBytes = 100;
constexpr int32_t kMaterialTableStart = 100;

}  // namespace

ExportTextOutput::~ExportTextOutput() {
  MemFreeBlock(&number_);
  MemFreeBlock(&output_);
  materials_.Free();
}

bool ExportTextOutput::AllocateOutput() {
  number_ = static_cast<char*>(MemAllocBlock(kNumberTextBytes, kNumberTextTag));
  output_ = static_cast<char*>(MemAllocBlock(flushSize_ + 2, kOutputTag));
  materials_.Init(sizeof(ExportMaterialEntry), kMaterialTableStart, nullptr);
  return number_ && output_ && materials_.GetCapacity();
}

void ExportTextOutput::Flush() {
  // A short write counts as a failure too. Once error_ is set nothing more is written, and Put
  // stops even in the middle of a text.
  if (error_ == FILE_RESULT_OK && fill_ > 0 && FileWrite(file_, output_, fill_) != fill_) error_ = FILE_RESULT_WRITE;
  fill_ = 0;
}

void ExportTextOutput::Put(const char* text) {
  for (; *text && error_ == FILE_RESULT_OK; ++text) {
    output_[fill_++] = *text;
    if (fill_ >= flushSize_) Flush();
  }
}

bool ExportTextOutput::AddMaterialEntries(Document* document, int32_t keptLength) {
  // Anything out of range, the default 0 included, means the whole entry name counts.
  if (keptLength < 1 || keptLength > kExportEntryNameBytes - 1) keptLength = kExportEntryNameBytes - 1;
  // A number goes within the kept characters, cutting the stem.
  const int32_t capacity = keptLength + 1;
  auto kept = [keptLength](const char* name) { return std::string(name, strnlen(name, size_t(keptLength))); };
  // Names only get taken, so a series a name started goes on behind the last
  // name it gave: the ones before it are still taken.
  std::unordered_set<std::string> taken;
  // Entries of an earlier call keep their names, so new ones are numbered around them.
  for (int32_t i = 0; i < materials_.GetCount(); ++i)
    taken.insert(kept(static_cast<const ExportMaterialEntry*>(materials_.Get(i))->name));
  for (Material* material = document->GetFirstMaterial(); material; material = material->GetNext()) {
    ExportMaterialEntry entry{0, {}, material};
    CopyStringBounded(entry.name, material->GetName(), kExportEntryNameBytes);
    MakeIdentifier(entry.name, kExportEntryNameBytes);
    const std::string start = entry.name;
    auto series = lastOfSeries_.find(start);
    // Without this, n materials of one name would each try all the names given before, about n * n
    // / 2 tries in all.
    if (series != lastOfSeries_.end()) {
      CopyStringBounded(entry.name, series->second.c_str(), kExportEntryNameBytes);
      NextEntryName(entry.name, capacity);
    }
    for (;;) {
      ++tableWork_;
      // The insertion fails when the kept part is already taken, so the test and the claim are one
      // step.
      if (taken.insert(kept(entry.name)).second) break;
      NextEntryName(entry.name, capacity);
    }
    lastOfSeries_[start] = entry.name;
    const int32_t index = materials_.GetCount();
    if (!materials_.Append(&entry)) return false;
    // A material already in the map keeps its first index, as emplace does not overwrite.
    entryOf_.emplace(material, index);
  }
  return true;
}

ExportMaterialEntry* ExportTextOutput::FindMaterialEntry(const void* material, int32_t* index) {
  ++tableWork_;
  const auto found = material ? entryOf_.find(material) : entryOf_.end();
  if (found == entryOf_.end()) return nullptr;
  if (index) *index = found->second;
  return static_cast<ExportMaterialEntry*>(materials_.Get(found->second));
}

void ExportTextOutput::PutLong(int32_t value) {
  LongToText(value, number_, 0);
  Put(number_);
}

}  // namespace vorlan
