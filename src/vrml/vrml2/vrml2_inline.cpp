// Reading the files an Inline names into its children.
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

// Inlines nested deeper than this read nothing.
constexpr size_t kMaxInlineDepth = 16;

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

}  // namespace

int32_t Vrml2Inline::ReadField(Vrml2Parser* parser, const char* name) {
  const int32_t handled = Vrml2TableNode::ReadField(parser, name);
  if (!handled || std::strcmp(name, "url") != 0 || parser->Status() != VRML2_STATUS_OK) return handled;
  if (parser->inlining.empty()) parser->inlining.push_back(Canonical(parser->Path()));
  if (parser->inlining.size() > kMaxInlineDepth) return handled;
  const auto* urls = static_cast<const Vrml2MFString*>(ResolveField(&url, parser));
  for (const Vrml2Object* entry = urls->strings.first; entry; entry = entry->next) {
    const std::string path = LocalPath(static_cast<const Vrml2SFString*>(entry)->Text(), parser->Path());
    if (path.empty()) continue;
    char found[kVrml2PathLength] = {};
    if (!FindExistingFile(path.c_str(), found, kVrml2PathLength)) continue;
    const std::string identity = Canonical(found);
    bool nested = false;
    for (const std::string& open : parser->inlining) nested = nested || open == identity;
    if (nested) continue;
    Vrml2LoadBounds& bounds = parser->Bounds();
    // What a file reads to depends on the files inlining it (those are not read
    // again), so a file is shared only under the same ones, as USE shares.
    std::string key = identity;
    for (const std::string& open : parser->inlining) key += '\n' + open;
    auto read = bounds.inlineFiles.find(key);
    if (read != bounds.inlineFiles.end()) {
      sameFile = read->second;
      break;
    }
    if (bounds.inlinesStopped) break;
    std::unique_ptr<Vrml2Parser> inner(new (std::nothrow) Vrml2Parser);
    if (!inner) continue;
    inner->inlining = parser->inlining;
    inner->inlining.push_back(identity);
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
    bounds.inlineFiles.emplace(std::move(key), this);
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
