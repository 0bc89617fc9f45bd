#pragma once
// How deep an object tree nests, found without recursion: readers keep the
// trees they build within the depth the own format reads, and writers, which
// walk trees recursively, refuse deeper ones.
#include <cstdint>

namespace vorlan {

class Document;
class SceneObject;

// The levels of the tree of first, its next siblings and all below them: 0
// for none, 1 for objects without children. Counting stops once past limit.
int32_t CountTreeLevels(SceneObject* first, int32_t limit);
// Whether object with its subtree may go under parent: parent is not within
// that subtree (a cycle) and the tree stays within kMaxObjectDepth levels
// below the first. Walks up from parent at most that far.
bool CanHangUnder(SceneObject* object, SceneObject* parent);
// A document with objects more than kMaxObjectDepth levels below the first
// level, which writers answer with FILE_RESULT_STRUCTURE before making a file.
bool IsNestedTooDeepToWrite(Document* document);

}  // namespace vorlan
