#pragma once
#include <cstdint>
#include <string>

#include "cartridge_tester/tester_view.h"

namespace krt {

// Wording of the window; the link buttons' captions come with the control table.
extern const char kWindowTitle[];
extern const char kHeadline[];
extern const char kClosingHeadline[];
extern const char kTitleLine[];
extern const char kTitleLinkCaption[];
extern const char kNoticeLines[2][64];
extern const char kTabTexts[2][16];
// The page-2 download buttons: [0] for the older systems, [1] for NT.
extern const char kParallelCaptions[2][2][32];
extern const char kPanelTitle[];
extern const char kLinkFailedText[];

// A panel label: {x, y, text}.
struct PanelLabel {
  int16_t x, y;
  const char* text;
};
// Black while the panel is active, grey otherwise; ended by a zero x.
extern const PanelLabel kActiveLabels[];
// Always grey; ended by a zero x.
extern const PanelLabel kGreyLabels[];
// Captions of the two Zip spare bars.
extern const char kPoolCaptions[2][24];

// Separates the position from the chunk end in the position box.
const char* PositionSeparator();
// The remaining-time box before a test and while the first estimate is made.
const char* IdleText();
const char* EstimatingText();
// Text of a SCSI result for the error box; an unlisted code as a number
// when showCodes, else the table's closing text.
std::string ErrorCodeText(uint32_t code, bool showCodes);

const char* ButtonCaptionText(ButtonCaption caption);
// Name of a drive state for the status caption: state - 1 indexes the list,
// 0 or above 11 take the first; without drives the no-drive text.
const char* DriveStateName(int driveState, bool drivesFound);
// The status caption once a test has ended, over the whole cartridge or stopped.
const char* FinishedTestName(bool complete);

std::string WriteProtectedText();
std::string PasswordFailedText();
std::string PasswordWrongText();
std::string UnmountFailedText(const std::string& volume);
std::string VolumeInUseText(const std::string& device);
// Names the sectors, "1234" or "1234 to 1240", joined by commas.
std::string NotRestoredText(const std::string& sectors);
// Short of memory: a test stopped with its data written back, or anything else.
std::string OutOfMemoryText(bool testRestored);

}  // namespace krt
