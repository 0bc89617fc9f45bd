/*
 * Cuts, joins and rewrites path texts in fixed buffers of kMaxPath bytes. NameStart decides where
 * the name part begins, and the split and suffix helpers rest on it, so a dot in a folder name is
 * not taken for a suffix. Functions with a separate output first work in a local copy, which lets
 * input and output share a buffer.
 */
#include "platform/os/path.h"

#include "platform/os/res_string.h"
#include "platform/os/text.h"

namespace vorlan {
namespace {
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Index just behind the directory part: after the last '/' or '\', else after the
// last ':', else 0.
int32_t NameStart(const char* path) {
  int32_t separator = -1;
  int32_t colon = -1;
  for (int32_t i = 0; path[i]; ++i) {
    if (IsSeparator(path[i])) separator = i;
    if (path[i] == ':') colon = i;
  }
  if (separator >= 0) return separator + 1;
  // Without a colon this is -1 + 1 = 0, so the whole text is the name.
  return colon + 1;
}
}  // namespace

void SplitPath(const char* path, char* directory, char* name) {
  char copy[kMaxPath];
  StrCopyBounded(copy, path, kMaxPath);
  int32_t start = NameStart(copy);
  StrCopyBounded(name, copy + start, kMaxPath);
  // The name has to be copied out before this, as the terminator overwrites its first character.
  copy[start] = 0;
  StrCopyBounded(directory, copy, kMaxPath);
}

void JoinPath(char* out, const char* directory, const char* name) {
  char dir[kMaxPath];
  char file[kMaxPath];
  StrCopyBounded(dir, directory, kMaxPath);
  StrCopyBounded(file, name, kMaxPath);
  int32_t length = StrLen(dir);
  if (length > 0 && !IsSeparator(dir[length - 1]) && length < kMaxPath - 1) {
    dir[length++] = '/';
    dir[length] = 0;
  }
  int32_t fileLength = StrLen(file);
  // With 1021 directory characters plus '/', length is 1022 and one character of the name still
  // fits.
  if (fileLength > kMaxPath - 1 - length) fileLength = kMaxPath - 1 - length;
  StrCopy(out, dir);
  StrMid(out + length, file, 0, fileLength);
}

void StripSuffix(char* path) {
  int32_t start = NameStart(path);
  int32_t length = StrLen(path);
  int32_t dot = StrFindLastChar(path + start, '.');
  if (dot < 0) return;
  dot += start;
  // Allows at most three characters after the dot: in "pic.tif" the dot is at 3 and 7 - 4 = 3, so
  // it is cut, while in "pic.jpeg" 3 is below 8 - 4 = 4 and the suffix stays.
  if (dot >= length - 4) path[dot] = 0;
}

// The path buffers of the callers hold kMaxPath bytes.
static void AppendBounded(char* path, const char* text) {
  int32_t length = StrLen(path);
  StrCopyBounded(path + length, text, kMaxPath - length);
}

void SetSuffix(char* path, const char* suffix) {
  StripSuffix(path);
  if (suffix[0] != 0 && suffix[0] != '.') AppendBounded(path, ".");
  AppendBounded(path, suffix);
}

int32_t HasSuffix(const char* path, const char* suffix) {
  if (suffix[0] == '.') ++suffix;
  const int32_t start = NameStart(path);
  const int32_t dot = StrFindLastChar(path + start, '.');
  return dot >= 0 && StrCompareNoCase(path + start + dot + 1, suffix) == 0 ? 1 : 0;
}

void ApplySuffix(char* path, const char* suffix) {
  if (!HasSuffix(path, suffix)) SetSuffix(path, suffix);
}

void SetSuffixFromString(char* path, int32_t stringId) {
  char suffix[kResStringSize];
  LoadResString(stringId, suffix);
  StripSuffix(path);
  AppendBounded(path, suffix);
}

int32_t PathInsideFolder(const char* path, const char* folder) {
  int32_t length = StrLen(folder);
  while (length > 0 && folder[length - 1] == '/') --length;
  // A folder that was empty or just "/" has length 0 by now and contains nothing.
  if (length == 0 || length >= kMaxPath || StrLen(path) <= length) return 0;
  if (path[length] != '/') return 0;
  // Paths here are case-sensitive: "Pics/" is another folder than "pics/".
  for (int32_t i = 0; i < length; ++i) {
    if (path[i] != folder[i]) return 0;
  }
  // For folder "/pics" and path "/pics/a.tif" this is 6, the index where "a.tif" starts;
  // "/pics2/a.tif" has already failed at the separator.
  return length + 1;
}

void PathToStored(const char* path, char* out) {
  char copy[kMaxPath];
  StrCopyBounded(copy, path, kMaxPath);
  for (char* c = copy; *c; ++c)
    if (*c == '/') *c = '\\';
  StrCopy(out, copy);
}

void PathFromStored(const char* stored, char* out) {
  char copy[kMaxPath];
  const char* from = stored;
  // A drive letter means nothing here.
  if (((from[0] >= 'A' && from[0] <= 'Z') || (from[0] >= 'a' && from[0] <= 'z')) &&
      from[1] == ':')
    from += 2;
  StrCopyBounded(copy, from, kMaxPath);
  for (char* c = copy; *c; ++c)
    if (*c == '\\') *c = '/';
  StrCopy(out, copy);
}

}  // namespace vorlan
