#pragma once

namespace krt {

// Qt hands work to helper threads and waits for it: painting large areas and
// converting pictures go to its global pool, and every D-Bus connection (the
// unmount, the accessibility bridge of the window system) is made in its D-Bus
// thread. A helper that could not be made (the address space is short) leaves
// that work undone and its waiter waiting for good. So both helpers are made
// at start-up and kept for the whole run, and the pool never needs another.
// False, with neither made, when the threads cannot start: the program cannot
// run and says so.
bool MakeHelperThreads();

}  // namespace krt
