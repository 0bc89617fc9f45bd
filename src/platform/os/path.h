#pragma once
// Path texts. Native paths use '/'; paths taken from files may still hold '\' and a
// drive letter, so the splitting helpers accept both separators.
#include <cstdint>

namespace vorlan {

// Longest path the helpers keep; longer input is cut, never overrun.
constexpr int32_t kMaxPath = 1024;

// Splits at the last '/' or '\', else at the last ':'; the directory keeps the
// separator. Outputs (kMaxPath bytes each) may overlap the input.
void SplitPath(const char* path, char* directory, char* name);
// directory + '/' (unless empty or already ending in a separator) + name; out may be
// either input. out holds kMaxPath bytes.
void JoinPath(char* out, const char* directory, const char* name);
// Removes a suffix of 0 to 3 characters from the name part only.
void StripSuffix(char* path);
// StripSuffix, then "." unless the suffix is empty or starts with '.', then the suffix.
void SetSuffix(char* path, const char* suffix);
// 1 when the name part ends in "." and the suffix (with or without its '.'),
// letter case aside.
int32_t HasSuffix(const char* path, const char* suffix);
// How a name the user chose gets the suffix of the file written: a name that
// ends in it, in any letter case, is kept; otherwise SetSuffix, once
// ("movie.v2.avi" with jpg gives "movie.v2.jpg"). Every save path names its
// file through this, so the file written is the one asked about.
void ApplySuffix(char* path, const char* suffix);
// StripSuffix, then the string-table entry as it stands.
void SetSuffixFromString(char* path, int32_t stringId);

// The length of folder with its separator when path lies inside it (letter
// case counts, at a separator), else 0.
int32_t PathInsideFolder(const char* path, const char* folder);

// Stored paths keep the Windows form: '\' separators.
void PathToStored(const char* path, char* out);
// '\' becomes '/', and a leading drive letter ("C:") is dropped.
void PathFromStored(const char* stored, char* out);

}  // namespace vorlan
