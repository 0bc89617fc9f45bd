#pragma once

// The packed resource blocks, generated at build time into the programs
// that use them (krt and the tests).
extern const unsigned char kTitleMaskBlock[];
extern const unsigned long kTitleMaskBlockSize;
extern const unsigned char kHelpTextBlock[];
extern const unsigned long kHelpTextBlockSize;
