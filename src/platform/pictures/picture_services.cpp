/*
 * Gathers the platform's memory, DIB, byte-order and file functions into one table of function
 * pointers, which picture modules call instead of the functions themselves. The table is built on
 * the first request and handed out by const pointer from then on.
 */
#include "platform/pictures/picture_services.h"

#include "platform/os/byte_order.h"
#include "platform/os/file_system.h"
#include "platform/pictures/dib_utilities.h"

namespace vorlan {

namespace {

// Modules open with the picture user value 1.
FileHandle OpenPictureFile(const char* path, int32_t mode) { return FileOpen(path, mode, 1); }
// The table's seek takes only a handle and a position, so FileSeek's third argument is fixed at 0
// here.
int32_t SeekFromStart(FileHandle handle, int32_t position) { return FileSeek(handle, position, 0); }

PictureServices MakeServices() {
  PictureServices s;
  s.alloc = PictureAlloc;
  s.free = PictureFree;
  s.initDibHeader = DibInitHeaderEx;
  s.createDib = DibCreate;
  s.paletteSize = DibPaletteCount;
  s.pixelData = DibPixelData;
  s.rowSize = DibRowSize;
  s.totalSize = DibTotalSize;
  s.unused = nullptr;
  s.toGrey = DibToGrey;
  s.to15Bit = DibTo15Bit;
  s.swapLongs = SwapLongs;
  s.swapWords = SwapWords;
  s.swapLongsLE = SwapLongsLE;
  s.swapWordsLE = SwapWordsLE;
  s.swapLongsToStored = SwapLongsToStored;
  s.swapWordsToStored = SwapWordsToStored;
  s.exists = FileExists;
  s.open = OpenPictureFile;
  s.close = FileClose;
  s.read = FileRead;
  s.write = FileWrite;
  s.seek = SeekFromStart;
  s.tell = FileTell;
  s.fileSize = FileSize;
  s.remove = FileDelete;
  s.readByte = FileReadByte;
  s.readWord = FileReadWord;
  s.readLong = FileReadLong;
  s.readWordBE = FileReadWordBE;
  s.readLongBE = FileReadLongBE;
  s.writeByte = FileWriteByte;
  s.writeWord = FileWriteWord;
  s.writeLong = FileWriteLong;
  s.writeWordBE = FileWriteWordBE;
  s.writeLongBE = FileWriteLongBE;
  return s;
}

}  // namespace

const PictureServices* GetPictureServices() {
  // A function-local static is built once, even when threads make the first call together, and
  // lasts to the end of the run, so callers may keep the pointer and must not free it.
  static const PictureServices services = MakeServices();
  return &services;
}

}  // namespace vorlan
