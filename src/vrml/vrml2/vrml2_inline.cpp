// Reading the files an Inline names into its children.
#include "vrml/vrml2/vrml2_inline.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "platform/os/file_system.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"

namespace vorlan {

namespace {

std::string Canonical(const std::string& path) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path : canonical.string();
}

// The local file the url names: relative to the folder of the file holding the
// Inline, "file:" dropped; empty for other schemes.
std::string LocalPath(const char* url, const char* holder) {
  std::string text = url;
  if (text.compare(0, 5, "file:") == 0) {
    text.erase(0, 5);
    if (text.compare(0, 2, "//") == 0) text.erase(0, 2);
  }
  const size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 1 && text.find('/') > colon) return {};
  if (text.empty() || text[0] == '/') return text;
  const std::filesystem::path folder = std::filesystem::path(holder).parent_path();
  return (folder / text).string();
}

bool Holds(const std::vector<int32_t>& files, int32_t file) {
  return std::find(files.begin(), files.end(), file) != files.end();
}

}  // namespace

void Vrml2InlineTrace::Reach(int32_t file) {
  const size_t word = size_t(file) / 64;
  if (reached.size() <= word) reached.resize(word + 1, 0);
  reached[word] |= uint64_t(1) << (file % 64);
}

bool Vrml2InlineTrace::Reaches(int32_t file) const {
  const size_t word = size_t(file) / 64;
  return word < reached.size() && (reached[word] >> (file % 64) & 1) != 0;
}

void Vrml2InlineTrace::Take(const Vrml2InlineTrace& below) {
  if (reached.size() < below.reached.size()) reached.resize(below.reached.size(), 0);
  for (size_t i = 0; i < below.reached.size(); ++i) reached[i] |= below.reached[i];
  if (below.height >= 0) height = std::max(height, below.height + 1);
  cut = cut || below.cut;
}

int32_t Vrml2InlineFiles::Number(const std::string& identity) {
  const auto [entry, added] = numbers_.emplace(identity, int32_t(numbers_.size()));
  if (added) reads_.emplace_back();
  return entry->second;
}

// Under every chain holding the same of the files a read looked for, the read
// looks for the same files and leaves out the same ones; only the depth left
// to its Inlines differs.
const Vrml2InlineRead* Vrml2InlineFiles::Find(int32_t file, const std::vector<int32_t>& chain) const {
  for (const Vrml2InlineRead& read : reads_[size_t(file)]) {
    // Its deepest Inlines are read under this chain too (the file's own
    // level is one below the chain).
    const bool deepEnough = read.trace.cut ? chain.size() == read.chainLength
                                           : read.trace.height < 0 ||
                                                 chain.size() + 1 + size_t(read.trace.height) <= kVrml2MaxInlineDepth;
    if (!deepEnough) continue;
    size_t met = 0;
    bool same = true;
    for (const int32_t above : chain) {
      if (!read.trace.Reaches(above)) continue;
      same = same && Holds(read.met, above);
      ++met;
    }
    if (same && met == read.met.size()) return &read;
  }
  return nullptr;
}

void Vrml2InlineFiles::Add(int32_t file, Vrml2Inline* reader, const Vrml2InlineTrace& trace,
                           const std::vector<int32_t>& chain) {
  Vrml2InlineRead read;
  read.reader = reader;
  read.trace = trace;
  read.chainLength = chain.size();
  for (const int32_t above : chain) {
    if (trace.Reaches(above)) read.met.push_back(above);
  }
  reads_[size_t(file)].push_back(std::move(read));
}

int32_t Vrml2Inline::ReadField(Vrml2Parser* parser, const char* name) {
  const int32_t handled = Vrml2TableNode::ReadField(parser, name);
  if (!handled || std::strcmp(name, "url") != 0 || parser->Status() != VRML2_STATUS_OK) return handled;
  Vrml2LoadBounds& bounds = parser->Bounds();
  Vrml2InlineFiles& files = bounds.inlineFiles;
  if (parser->inlining.empty()) parser->inlining.push_back(files.Number(Canonical(parser->Path())));
  Vrml2InlineTrace& trace = parser->inlineTrace;
  if (parser->inlining.size() > kVrml2MaxInlineDepth) {
    trace.cut = true;
    return handled;
  }
  trace.height = std::max(trace.height, 0);
  const auto* urls = static_cast<const Vrml2MFString*>(ResolveField(&url, parser));
  for (const Vrml2Object* entry = urls->strings.first; entry; entry = entry->next) {
    const std::string path = LocalPath(static_cast<const Vrml2SFString*>(entry)->Text(), parser->Path());
    if (path.empty()) continue;
    char found[kVrml2PathLength] = {};
    if (!FindExistingFile(path.c_str(), found, kVrml2PathLength)) continue;
    const int32_t file = files.Number(Canonical(found));
    trace.Reach(file);
    if (Holds(parser->inlining, file)) continue;
    // Later Inlines of a file share the nodes of its first read as USE shares.
    if (const Vrml2InlineRead* read = files.Find(file, parser->inlining)) {
      sameFile = read->reader;
      trace.Take(read->trace);
      break;
    }
    if (bounds.inlinesStopped) break;
    std::unique_ptr<Vrml2Parser> inner(new (std::nothrow) Vrml2Parser);
    if (!inner) continue;
    inner->inlining = parser->inlining;
    inner->inlining.push_back(file);
    inner->ShareBounds(parser);
    if (inner->Open(found, parser->GetDocument(), parser->GetProgress(), parser->GetSettings(), parser->Mode()) != 0) {
      continue;
    }
    // Files inlining others many times over would multiply without end.
    if (++bounds.inlineReads > kVrml2MaxInlineReads ||
        (bounds.inlineBytes += inner->BytesAhead()) > kVrml2MaxInlineBytes) {
      bounds.inlinesStopped = true;
      break;
    }
    if (inner->Token() == VRML2_TOKEN_OPEN_BRACKET) inner->Next();
    while (inner->Status() == VRML2_STATUS_OK) {
      if (inner->Token() == VRML2_TOKEN_CLOSE_BRACKET) break;
      Vrml2Node* slot = nullptr;
      Vrml2NodeFactory(inner.get(), &children, &slot);
      if (inner->Token() == VRML2_TOKEN_COMMA) inner->Next();
    }
    // A shortage of memory there ends the whole load.
    if (inner->Status() == VRML2_STATUS_MEMORY) parser->Fail(VRML2_STATUS_MEMORY);
    // PROTO instances read from the file keep pointing at its PROTOs.
    parser->AdoptNodes(inner.get());
    trace.Take(inner->inlineTrace);
    files.Add(file, this, inner->inlineTrace, parser->inlining);
    break;
  }
  return handled;
}

void Vrml2Inline::Convert(Vrml2Parser* parser, SceneObject* parent) {
  parser->EnterShared();
  // A group of its own holding what the first Inline of the file read.
  ConvertGroup(parser, parent, sameFile ? &sameFile->children : nullptr);
  parser->LeaveShared();
}

}  // namespace vorlan
