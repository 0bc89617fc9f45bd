#pragma once
#include <istream>
#include <string>

namespace krt {

class SimulatedTransport;

// Reads a simulated drive set-up, one item a line ('#' starts a comment):
//   adapter <identifier> <max transfer bytes>
//   drive zip|jaz target=N [vendor=X] [product=X] [ansi=N] [page=6|10] [refuse-early]
//   cartridge [last=N] [pool1=N] [pool2=N] [protection=N] [password=X] [stopped]
//             [reinsert=N]
// A drive belongs to the adapter above it, a cartridge to the drive above it.
// reinsert=N: after each eject the same cartridge, its sectors kept, is back
// (with the attention of an insert) for commands N seconds or more later.
// False with a message naming the line on anything it does not understand.
bool LoadDriveDescription(std::istream& in, SimulatedTransport& transport, std::string& error);

}  // namespace krt
