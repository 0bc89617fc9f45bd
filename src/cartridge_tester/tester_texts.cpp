#include "cartridge_tester/tester_texts.h"

namespace krt {

const char* ButtonCaptionText(ButtonCaption caption) {
  switch (caption) {
    case ButtonCaption::Begin:
      return "Press to Begin";
    case ButtonCaption::SpinUp:
      return "Press to Spin Up";
    case ButtonCaption::Stop:
      return "Press to Stop";
    case ButtonCaption::Eject:
      return "Press to Eject";
    case ButtonCaption::Proceed:
      return "Press to Proceed";
    case ButtonCaption::Idle:
      break;
  }
  return "Insert a Cartridge";
}

const char* DriveStateName(int driveState, bool drivesFound) {
  static const char* const kNames[11] = {
      "Waiting",      "Ready to Test", "Drive Busy", "No Cartridge", "Not Spinning", "Drive Error",
      "Defect Error", "Locked",        "Few Spares", "Testing",      "No Spares",
  };
  if (!drivesFound) return "No Drive Found";
  if (driveState < 1 || driveState > 11) return kNames[0];
  return kNames[driveState - 1];
}

std::string WriteProtectedText() {
  return "This cartridge is write-protected. It will be unprotected for the test.";
}

std::string PasswordFailedText() {
  return "The drive did not answer the unlock request. The cartridge stays protected.";
}

std::string UnmountFailedText(const std::string& volume) {
  return "The volume " + volume +
         " is in use and could not be unmounted. Close the files on it and try again; "
         "the cartridge was not ejected.";
}

std::string VolumeInUseText(const std::string& device) {
  return "The cartridge's volume " + device +
         " is in use (mounted or open). Unmount it and try again; no test was run.";
}

std::string NotRestoredText(const std::string& sectors) {
  return "The cartridge's own data could not be written back to sector(s) " + sectors +
         ". The test was ended; copy your files from the cartridge now.";
}

}  // namespace krt
