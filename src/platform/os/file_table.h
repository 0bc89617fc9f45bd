#pragma once
// The table of open files. A file is named by its slot number (1-19, 0 = no file);
// every operation checks the slot, records the first failure in it and closes the
// file on that failure, so callers can read field after field and ask once.
#include <cstdint>

namespace vorlan {

using FileHandle = int32_t;

inline constexpr int32_t FILE_SLOT_COUNT = 20;  // slot 0 is never used
inline constexpr int32_t FILE_PATH_SIZE = 512;  // with the terminator

// Open modes.
enum : int32_t {
  FILE_READ = 1,   // existing file, shared with other readers
  FILE_WRITE = 2,  // new contents; the target is replaced only by a successful close
  FILE_UPDATE = 3  // any other mode: read and write, contents kept
};

// Slot errors are the string-table ids of their messages.
enum : int32_t {
  FILE_ERROR_OPEN = 6,
  FILE_ERROR_CLOSE = 7,
  FILE_ERROR_READ = 8,
  FILE_ERROR_WRITE = 9,
  FILE_ERROR_SEEK = 10
};

struct FileSlot {
  int32_t state = 0;        // 0 free, 1 reserved, 2 open
  int fd = -1;              // system handle while open
  char path[FILE_PATH_SIZE] = {};
  int32_t position = 0;     // as this table counts it
  int32_t error = 0;        // 0 or a FILE_ERROR_* id
  int32_t user = 0;         // kept for the caller
  int32_t mode = 0;
  char tempPath[FILE_PATH_SIZE + 32] = {};  // mode 2: the file being written
};

// Mode 2 writes a temporary file beside the target; FileClose syncs it and
// renames it over the target. An error or FileDiscard removes it instead, so
// a failed save leaves the previous file untouched. A symbolic link is
// followed to the file it names, which is replaced; a write-protected target
// is refused.
FileHandle FileOpen(const char* path, int32_t mode, int32_t userValue);
int32_t FileClose(FileHandle handle);
// Closes without keeping what was written (mode 2: the target stays as it was).
int32_t FileDiscard(FileHandle handle);

int32_t FileRead(FileHandle handle, void* buffer, int32_t size);
int32_t FileWrite(FileHandle handle, const void* buffer, int32_t size);

// In file order, as they lie in memory.
int32_t FileReadByte(FileHandle handle, void* out);
int32_t FileReadWord(FileHandle handle, void* out);
int32_t FileReadLong(FileHandle handle, void* out);
int32_t FileWriteByte(FileHandle handle, const void* value);
int32_t FileWriteWord(FileHandle handle, const void* value);
int32_t FileWriteLong(FileHandle handle, const void* value);
int32_t FileWriteByteValue(FileHandle handle, uint8_t value);

// Big-endian numbers of the own file formats.
int32_t FileReadWordBE(FileHandle handle, int16_t* out);
int32_t FileReadLongBE(FileHandle handle, int32_t* out);
int32_t FileWriteWordBE(FileHandle handle, int16_t value);
int32_t FileWriteLongBE(FileHandle handle, int32_t value);

// Mode 0 from the start, 1 from the end, any other from the current position.
int32_t FileSeek(FileHandle handle, int32_t offset, int32_t mode);
int32_t FileTell(FileHandle handle);
int32_t FileSize(FileHandle handle);

// A write beyond the process's file-size limit then fails with an error
// instead of ending the process (SIGXFSZ). Program start calls it.
void IgnoreFileSizeSignal();

int32_t FileGetError(FileHandle handle);
FileSlot* FileGetSlot(FileHandle handle);
int32_t FileAllocSlot();
void FileSetError(int32_t code, int32_t slot);

}  // namespace vorlan
