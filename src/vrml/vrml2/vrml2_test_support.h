#pragma once
// Parsing VRML 2 texts from a private folder for the reader's tests.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "platform/os/text.h"
#include "scene/files/file_context.h"
#include "scene/files/file_format_test_support.h"
#include "scene/settings/preferences_record.h"
#include "vrml/vrml2/vrml2_load.h"
#include "vrml/vrml2/vrml2_nodes.h"
#include "vrml/vrml2/vrml2_parser.h"
#include "vrml/vrml2/vrml2_statements.h"

namespace vorlan::testing {

inline constexpr const char* kVrml2Header = "#VRML V2.0 utf8\n";
inline constexpr const char* kSampleFolder = "/usr/share/assimp/models/WRL/";

class Vrml2Test : public ::testing::Test {
 protected:
  std::string Write(const std::string& text, const char* name = "in.wrl") {
    const std::string path = folder.Path(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The parser opened on the text, its first token current.
  std::unique_ptr<Vrml2Parser> Open(const std::string& text, DialogWindow* progress = nullptr) {
    auto parser = std::make_unique<Vrml2Parser>();
    EXPECT_EQ(parser->Open(Write(text).c_str(), nullptr, progress, nullptr, 1), 0);
    return parser;
  }
  // The whole text parsed; the header is added.
  std::unique_ptr<Vrml2Parser> Parse(const std::string& body, DialogWindow* progress = nullptr) {
    auto parser = Open(kVrml2Header + body, progress);
    parser->ParseTopLevel();
    return parser;
  }
  // The text, header added, loaded into the document with the factor.
  FileResult LoadText(const std::string& body, Document* into, float factor) {
    FilterSettings settings;
    settings.vrml2.factor = factor;
    FileContext context;
    context.loadObjects = context.loadMaterials = 1;
    const std::string path = Write(kVrml2Header + body);
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    context.document = into;
    context.settings = &settings;
    return LoadVrml2(&context);
  }
  static Vrml2Node* TopNode(Vrml2Parser* parser, int32_t index) {
    Vrml2Object* node = parser->TopLevel()->nodes.first;
    while (node && index-- > 0) node = node->next;
    return static_cast<Vrml2Node*>(node);
  }

  TempFolder folder;
};

}  // namespace vorlan::testing
