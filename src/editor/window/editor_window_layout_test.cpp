/*
 * Checks the stored form of the editor window's layout: the exact bytes a new window writes, a
 * round trip into a second window, and streams with wrong counts or a missing end. Each test
 * writes through WriteLayout into a byte vector and feeds such bytes to ReadLayout; the windows
 * are not opened for it. Offsets are written out as numbers, so a change of the stored format
 * shows up here.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "editor/window/editor_window.h"
#include "resources/command_ids.h"
#include "scene/files/file_result.h"
#include "scene/tracks/track_test_support.h"

namespace vorlan {
namespace {
namespace editor_window_layout_test {

using namespace vorlan::testing;

std::string Md5(const Bytes& bytes) {
  return QCryptographicHash::hash(QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())),
                                  QCryptographicHash::Md5)
      .toHex()
      .toStdString();
}

Bytes Written(const EditorWindow& window) {
  return WrittenBytes([&](DataStream* s) { window.WriteLayout(s); });
}

TEST(EditorWindowLayoutTest, ANewWindowWritesTheFactoryLayout) {
  EditorWindow window;
  const Bytes bytes = Written(window);
  ASSERT_EQ(bytes.size(), size_t(EditorWindow::kLayoutBytes));
  // 17 bytes of main placement, 8 of counts, 8 palette placements of 17 bytes and 8 x 512 commands
  // of 4 bytes: 17 + 8 + 136 + 16384 = 16545.
  EXPECT_EQ(bytes.size(), 16545u);
  EXPECT_EQ(Md5(bytes), "4ebeb9879fee996f677466ca61d7192a");
  // Two big-endian 32-bit counts follow the main placement: 8 palettes and 0x200 = 512 commands
  // for each.
  EXPECT_EQ(Bytes(bytes.begin() + 17, bytes.begin() + 25), (Bytes{0, 0, 0, 8, 0, 0, 2, 0}));
  // The valid flags of the main window and the Action, Tools and View palettes.
  for (size_t at : {0u, 25u, 42u, 59u}) EXPECT_EQ(bytes[at], 0xFF) << at;
}

TEST(EditorWindowLayoutTest, ReadingRestoresPlacementsAndIds) {
  EditorWindow changed;
  EditorLayout& layout = changed.Layout();
  layout.placement.x = 300;
  layout.placement.height = 700;
  layout.palettes[6].valid = 1;
  layout.palettes[6].y = 44;
  // A full palette has no end mark.
  for (int32_t i = 0; i < kPaletteIcons; ++i) layout.commands[7][i] = 40000 + i;
  layout.commands[0][3] = -1;
  const Bytes bytes = Written(changed);
  EXPECT_EQ(bytes.size(), 16545u);

  EditorWindow read;
  EXPECT_EQ(ReadFromBytes(bytes, [&](DataStream* s) { read.ReadLayout(s); }), FILE_RESULT_OK);
  EXPECT_EQ(read.Layout().placement.x, 300);
  EXPECT_EQ(read.Layout().placement.height, 700);
  EXPECT_EQ(read.Layout().palettes[6].valid, 1);
  EXPECT_EQ(read.Layout().palettes[6].y, 44);
  EXPECT_EQ(read.Layout().commands[7][511], 40511);
  EXPECT_EQ(read.Layout().commands[0][2], command_ids::kMove);
  EXPECT_EQ(read.Layout().commands[0][3], -1);
  // Writing again covers the fields not compared one by one above.
  EXPECT_EQ(Written(read), bytes);
}

TEST(EditorWindowLayoutTest, WrongCountsKeepThePalettesAndFailTheStream) {
  EditorWindow source;
  source.Layout().placement.x = 123;
  Bytes bytes = Written(source);
  struct Case {
    size_t at;
    uint8_t value;
  };
  // Offset 20 turns the palette count 8 into 7, offset 23 turns 512 (0x200) into 768 (0x300), and
  // 0x80 at offset 17 sets the top bit of the palette count.
  for (const Case& c : {Case{20, 7}, Case{23, 3}, Case{17, 0x80}}) {
    Bytes damaged = bytes;
    damaged[c.at] = c.value;
    EditorWindow read;
    read.Layout().palettes[1].x = 55;
    EXPECT_EQ(ReadFromBytes(damaged, [&](DataStream* s) { read.ReadLayout(s); }), FILE_RESULT_CHUNK_SIZE) << c.at;
    // The main placement came before the counts.
    EXPECT_EQ(read.Layout().placement.x, 123);
    EXPECT_EQ(read.Layout().palettes[1].x, 55);
  }
  // Cut anywhere, reading stops with an error and no overread.
  for (size_t size : {size_t(0), size_t(10), size_t(24), size_t(100), bytes.size() - 1}) {
    // The cuts fall before the first byte, in the main placement, in the counts, in the palette
    // placements and in the last command.
    EditorWindow read;
    EXPECT_NE(ReadFromBytes(Bytes(bytes.begin(), bytes.begin() + long(size)), [&](DataStream* s) { read.ReadLayout(s); }),
              FILE_RESULT_OK)
        << size;
  }
}

}  // namespace editor_window_layout_test
}  // namespace
}  // namespace vorlan
