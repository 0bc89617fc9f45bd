#pragma once

namespace krt {

// Qt paints large areas and converts pictures in helper threads of its global
// pool and waits for them; a helper that could not be made (the address space
// is short) leaves its share undone and the painting waits for good. So the
// pool gets its one helper at start-up, kept for the whole run, and never
// needs to make another. False, with nothing made, when no thread can start:
// the program cannot run and says so.
bool MakeHelperThreads();

}  // namespace krt
