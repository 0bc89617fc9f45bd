#pragma once
// Files of our own VRML writers: the comment they write below the header, and
// the prefixes their names carry, which their readers take off again so that a
// second round trip gives what the first gave. Other programs' files read as
// they always did.

namespace vorlan {

// The comment line both writers put after the header.
inline constexpr char kVrmlOwnComment[] = "#this document was created with Vorlan";
// The prefix both writers put before material names.
inline constexpr char kVrmlMaterialPrefix[] = "MAT_";

// The file's first lines hold our writers' comment.
bool IsOwnVrmlFile(const char* path);
// The name without our material prefix; a name that is the prefix alone or
// does not start with it stays.
const char* StripOwnMaterialPrefix(const char* name);

}  // namespace vorlan
