#pragma once
#include <string>

#include "cartridge_tester/tester_view.h"

namespace krt {

const char* ButtonCaptionText(ButtonCaption caption);
// Name of a drive state for the status caption: state - 1 indexes the list,
// 0 or above 11 take the first; without drives the no-drive text.
const char* DriveStateName(int driveState, bool drivesFound);

std::string WriteProtectedText();
std::string PasswordFailedText();
std::string UnmountFailedText(const std::string& volume);
std::string VolumeInUseText(const std::string& device);
// Names the sectors, "1234" or "1234 to 1240", joined by commas.
std::string NotRestoredText(const std::string& sectors);

}  // namespace krt
