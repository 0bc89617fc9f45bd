#pragma once
// Fix Bones: the present state of bones becomes their rest state, and an
// activation tag switches them on.
#include <cstdint>

namespace vorlan {

class DialogWindow;
class SceneObject;

// Fixes the object and, when the user agrees, everything below it; 1.
int32_t CmdFixBones(SceneObject* object, DialogWindow* window);
// Fixes one object when it is a bone; nothing for other objects.
void FixBone(SceneObject* object);

}  // namespace vorlan
