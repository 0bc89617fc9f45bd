/*
 * Holds the window's wording and turns codes, drive states and captions into text. The lookups
 * have a fallback, so an unlisted value still yields something to show. Notices about a volume, a
 * device or sectors insert the caller's string unchanged into a fixed sentence, so it must arrive
 * ready for display.
 */
#include "cartridge_tester/tester_texts.h"

#include <cstdio>

namespace krt {

// A const array at namespace scope is internal to its source file by default; the extern
// declarations in the included header make these visible to others.
const char kWindowTitle[] = "Cartridge Tester";
const char kHeadline[] = "Cartridge Tester";
const char kClosingHeadline[] = "Thank you for testing.";
const char kTitleLine[] = "Zip and Jaz cartridge test.";
const char kTitleLinkCaption[] = " Drive maker";
const char kNoticeLines[2][64] = {"Your files stay as they were.",
                                  "Close programs using the drive."};
const char kTabTexts[2][16] = {"Test", "Results"};
// The first index is the system, the second the download. Each caption must fit in 32 characters
// with its terminator, or the initialiser does not compile.
const char kParallelCaptions[2][2][32] = {{"Full Driver Set", "Basic Files"},
                                          {"Full Driver Set (NT)", "Basic Files (NT)"}};
const char kPanelTitle[] = "Drive Status";
const char kLinkFailedText[] = "The address could not be opened.";

// A zero x ends the table, so no real label may be placed at x 0, and new rows go before the last
// one.
const PanelLabel kActiveLabels[] = {
    {12, 40, "Progress"},  {12, 78, "Spare Sectors Used"},
    {12, 155, "Sector"}, {12, 172, "Error"},
    {12, 189, "Time"},  {12, 206, "Left"},
    {290, 155, "Soft"},    {290, 172, "Firm"},
    {290, 189, "Hard"},    {290, 206, "Total"},
    {0, 0, nullptr},
};
const PanelLabel kGreyLabels[] = {
    {268, 12, "Phase"},
    {222, 138, "Sound"},
    {0, 0, nullptr},
};
const char kPoolCaptions[2][24] = {"First spare pool", "Second spare pool"};

const char* PositionSeparator() {
  return " / ";
}

const char* IdleText() {
  return "Not running";
}

const char* EstimatingText() {
  return "Estimating...";
}

// Scans the table in order. The closing row is both the stop mark and the default: 0x110003 gives
// "Unreadable", while the unlisted 0x110004 gives "Unknown Error", or "0x110004" with showCodes.
std::string ErrorCodeText(uint32_t code, bool showCodes) {
  struct Known {
    uint32_t code;
    char text[41];
  };
  static const Known kKnown[] = {
      {0x000000, "None"},
      {0x000004, "No Sense Data"},
      {0x170101, "Read Retried"},
      {0x0C8001, "Write Retried"},
      {0x180101, "Early Recovery"},
      {0x110003, "Unreadable"},
      {0x0C0003, "Write Failed"},
      {0x150004, "Seek Failed"},
      {0x1D000E, "Verify Mismatch"},
      {0x320003, "No Spare Left"},
      {0x328F03, "No Spare Left"},
      {0x3A0002, "No Cartridge"},
      {0x280006, "Cartridge Changed"},
      {0x270007, "Write-Protected"},
      {0x040202, "Not Spinning"},
      {0xFFFF00, "No Answer"},
      {0xFFFFE6, "Transfer Too Big"},
      {0xFFFFFFFF, "Unknown Error"},
  };
  const Known* k = kKnown;
  // The loop tests for the closing code before comparing, so that row must stay last and its code
  // must not be used earlier.
  for (; k->code != 0xFFFFFFFF; ++k)
    if (k->code == code) return k->text;
  if (!showCodes) return k->text;
  char number[16];
  // Six digits are the minimum, not the limit: a full 32-bit code takes eight, which with "0x" and
  // the terminator makes 11 of the 16 characters.
  std::snprintf(number, sizeof number, "0x%06X", code);
  return number;
}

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
    // Idle shares the final return with values outside the enumeration. Having no default label
    // lets a compiler warn when a new caption is not handled.
    case ButtonCaption::Idle:
      break;
  }
  return "Insert Cartridge";
}

const char* DriveStateName(int driveState, bool drivesFound) {
  static const char* const kNames[11] = {
      "Waiting",      "Ready to Test", "Drive Busy", "No Cartridge", "Not Spinning", "Drive Error",
      "Defect Error", "Locked",        "Few Spares", "Testing",      "No Spares",
  };
  if (!drivesFound) return "No Drive Found";
  // This check keeps the index inside the 11 names: state 10 reads entry 9, "Testing", while 12
  // gives "Waiting".
  if (driveState < 1 || driveState > 11) return kNames[0];
  return kNames[driveState - 1];
}

const char* FinishedTestName(bool complete) {
  return complete ? "Test Finished" : "Test Stopped";
}

std::string WriteProtectedText() {
  return "This cartridge is write-protected. It will be unprotected for the test.";
}

std::string PasswordFailedText() {
  return "The drive did not answer the unlock request. The cartridge stays protected.";
}

std::string PasswordWrongText() {
  return "The password is not correct. Enter the cartridge's password again, or Cancel to leave "
         "it protected.";
}

// The sentence says that the cartridge was not ejected, so it fits only where an eject was given
// up.
std::string UnmountFailedText(const std::string& volume) {
  return "The volume " + volume +
         " is in use and could not be unmounted. Close the files on it and try again; "
         "the cartridge was not ejected.";
}

// Unlike the unmount notice, this one says that no test was run, so it belongs before a test
// starts.
std::string VolumeInUseText(const std::string& device) {
  return "The cartridge's volume " + device +
         " is in use (mounted or open). Unmount it and try again; no test was run.";
}

std::string NotRestoredText(const std::string& sectors) {
  return "The cartridge's own data could not be written back to sector(s) " + sectors +
         ". The test was ended; copy your files from the cartridge now.";
}

// Pass true only after the write-back has succeeded, because that text tells the user the data is
// back in place.
std::string OutOfMemoryText(bool testRestored) {
  if (testRestored)
    return "The computer ran short of memory, so the test was stopped and the data it was "
           "testing was written back. Close other programs and start the test again.";
  return "The computer ran short of memory. Close other programs and try again.";
}

}  // namespace krt
