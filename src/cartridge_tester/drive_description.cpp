/*
 * Builds simulated adapters, drives and cartridges from a text with one item per line. The first
 * word names the item and the rest are its settings; a drive goes to the latest adapter and a
 * cartridge to the latest drive, so the order of lines matters. Reading stops at the first bad
 * line with a message that gives its number. Items from earlier lines stay in the transport even
 * then.
 */
#include "cartridge_tester/drive_description.h"

#include <charconv>
#include <sstream>

#include "cartridge_tester/simulated_drive.h"

namespace krt {
namespace {

constexpr uint32_t kMaxReinsertSeconds = 86400;  // a day is long enough to wait

// The whole text must be one decimal number that fits 32 bits. Empty text, a sign or a tail as in
// "12x" fails.
bool ToNumber(const std::string& text, uint32_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Splits "key=value"; a word without '=' has an empty value.
void SplitWord(const std::string& word, std::string& key, std::string& value) {
  // Only the first '=' splits, so "vendor=a=b" gives the value "a=b".
  const size_t eq = word.find('=');
  key = word.substr(0, eq);
  value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
}

// Words from the file go into the message with control and non-ASCII bytes
// (and the backslash) as \xHH, so a message never moves the terminal about.
std::string Escaped(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    // A plain char may be signed, and a negative value would index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

bool LoadDriveDescription(std::istream& in, SimulatedTransport& transport, std::string& error) {
  std::string line;
  int lineNumber = 0;
  SimulatedDrive* drive = nullptr;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNumber) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNumber;
    const size_t hash = line.find('#');
    // The cut is made before the words are split, so no value can contain '#'.
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string kind;
    // Blank and comment lines are skipped but still counted, so the numbers in messages match the
    // text.
    if (!(words >> kind)) continue;
    std::string word, key, value;
    uint32_t number = 0;
    if (kind == "adapter") {
      std::string identifier, limit;
      if (!(words >> identifier >> limit) || !ToNumber(limit, number))
        return fail("adapter needs an identifier and a maximum transfer");
      transport.AddAdapter(identifier, number);
      // A cartridge line after this needs a drive of the new adapter first.
      drive = nullptr;
    } else if (kind == "drive") {
      if (transport.adapters.empty()) return fail("drive before any adapter");
      std::string type;
      words >> type;
      if (type != "zip" && type != "jaz") return fail("drive type must be zip or jaz");
      SimDriveConfig config;
      config.jaz = type == "jaz";
      int target = -1;
      // The order of the tests matters: keys with text or no value come before ToNumber, since
      // everything after it needs a number. A known key out of its range falls through to the last
      // message, and a repeated key takes its last value.
      while (words >> word) {
        SplitWord(word, key, value);
        if (key == "vendor")
          config.vendor = value;
        else if (key == "product")
          config.product = value;
        else if (key == "refuse-early")
          config.refuseEarlyRecovery = true;
        else if (!ToNumber(value, number))
          return fail("bad value in " + Escaped(word));
        else if (key == "target" && number <= 15)
          target = static_cast<int>(number);
        else if (key == "ansi" && number <= 7)
          config.ansiVersion = static_cast<uint8_t>(number);
        else if (key == "page" && (number == 6 || number == 10))
          config.recoveryPageLength = static_cast<uint8_t>(number);
        else
          return fail("unknown or out of range: " + Escaped(word));
      }
      // -1 means that no target was given; there is no default.
      if (target < 0) return fail("drive needs target=0..15");
      // The pointer serves the cartridge lines that follow, until the next drive or adapter line
      // replaces it.
      drive = &transport.AddDrive(static_cast<int>(transport.adapters.size()) - 1, target, config);
    } else if (kind == "cartridge") {
      if (!drive) return fail("cartridge before any drive");
      SimCartridge c;
      bool spinning = true;
      // -1 stands for no reinsert setting; the signed 64-bit type holds it beside any 32-bit
      // number.
      int64_t reinsert = -1;
      while (words >> word) {
        SplitWord(word, key, value);
        if (key == "password")
          c.password = value;
        else if (key == "stopped")
          spinning = false;
        else if (!ToNumber(value, number))
          return fail("bad value in " + Escaped(word));
        else if (key == "last" && number > 0)
          c.lastSector = number;
        else if (key == "pool1" && number <= 65535)
          c.pool1 = static_cast<int>(number);
        else if (key == "pool2" && number <= 65535)
          c.pool2 = static_cast<int>(number);
        else if (key == "protection" && number <= 255)
          c.protection = static_cast<uint8_t>(number);
        else if (key == "reinsert" && number <= kMaxReinsertSeconds)
          reinsert = number;
        else
          return fail("unknown or out of range: " + Escaped(word));
      }
      drive->Insert(std::move(c), spinning);
      // Both fields are set on every cartridge line, so a second cartridge for the same drive does
      // not keep the first one's delay. It also returns in the state it started in, stopped or
      // spinning.
      drive->reinsertSeconds = reinsert;
      drive->reinsertStopped = !spinning;
    } else {
      return fail("unknown item " + Escaped(kind));
    }
  }
  // An input without items also succeeds and adds nothing.
  return true;
}

}  // namespace krt
