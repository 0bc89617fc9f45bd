#pragma once
// Tests that check our picture files against the Debian tools (netpbm,
// libjpeg's cjpeg and djpeg, ImageMagick, ffmpeg): running a command and
// reading the binary PPM they produce.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vorlan {

// Exit status of a shell command (its output is the caller's business).
inline int RunTool(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline bool HaveTool(const char* name) {
  return RunTool(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A binary PPM (P6, maxval 255) or PGM (P5, widened to grey RGB): rows from
// the top, red, green, blue.
struct Ppm {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool ok() const { return width > 0 && height > 0; }
  const uint8_t* At(int32_t x, int32_t y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

inline Ppm ParsePpm(const std::string& bytes) {
  Ppm ppm;
  std::istringstream in(bytes);
  std::string magic;
  int32_t maxval = 0;
  in >> magic >> ppm.width >> ppm.height >> maxval;
  in.get();
  const bool grey = magic == "P5";
  if ((magic != "P6" && !grey) || maxval != 255 || ppm.width <= 0 || ppm.height <= 0) return {};
  const size_t samples = size_t(ppm.width) * ppm.height * (grey ? 1 : 3);
  std::string data(samples, '\0');
  if (!in.read(data.data(), std::streamsize(samples))) return {};
  ppm.rgb.resize(size_t(ppm.width) * ppm.height * 3);
  for (size_t i = 0; i < ppm.rgb.size(); ++i) ppm.rgb[i] = uint8_t(data[grey ? i / 3 : i]);
  return ppm;
}

inline Ppm ReadPpm(const std::string& path) { return ParsePpm(ReadFileText(path)); }

inline void WritePpm(const std::string& path, const Ppm& ppm) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << ppm.width << " " << ppm.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(ppm.rgb.data()), std::streamsize(ppm.rgb.size()));
}

// A picture with gradients and edges, so that every channel and place counts.
inline Ppm TestPattern(int32_t width, int32_t height) {
  Ppm ppm;
  ppm.width = width;
  ppm.height = height;
  ppm.rgb.resize(size_t(width) * height * 3);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &ppm.rgb[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(x * 255 / (width > 1 ? width - 1 : 1));
      p[1] = uint8_t(y * 255 / (height > 1 ? height - 1 : 1));
      p[2] = uint8_t(((x / 3 + y / 2) & 1) ? 220 : 30);
    }
  }
  return ppm;
}

}  // namespace vorlan

#include "platform/bitmaps/dib.h"
#include "platform/pictures/dib_utilities.h"

namespace vorlan {

// A DIB of 1 to 8 bits (through its palette), 24 or 32 bits as a PPM.
inline Ppm DibToPpm(uint8_t* dib) {
  Ppm ppm;
  if (!dib) return ppm;
  ppm.width = DibWidth(dib);
  ppm.height = DibHeight(dib);
  const int32_t bits = DibBitCount(dib);
  ppm.rgb.resize(size_t(ppm.width) * ppm.height * 3);
  const uint8_t* palette = dib + kDibHeaderBytes;
  for (int32_t y = 0; y < ppm.height; ++y) {
    const uint8_t* row = DibPixelData(dib) + int64_t(ppm.height - 1 - y) * DibRowSize(dib);
    for (int32_t x = 0; x < ppm.width; ++x) {
      uint8_t* out = &ppm.rgb[(size_t(y) * ppm.width + x) * 3];
      const uint8_t* bgr = nullptr;
      if (bits <= 8) {
        const int32_t bit = x * bits;
        const int32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        bgr = palette + 4 * index;
      } else {
        bgr = row + x * (bits / 8);
      }
      out[0] = bgr[2], out[1] = bgr[1], out[2] = bgr[0];
    }
  }
  return ppm;
}

}  // namespace vorlan

namespace vorlan {

// While it lives, files cannot grow beyond limit bytes: a save fails part way
// with a write error, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &old_);
    struct rlimit small = old_;
    small.rlim_cur = limit;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  struct rlimit old_;
  void (*oldHandler_)(int);
};

// A 24-bit DIB of a PPM.
inline uint8_t* PpmToDib(const Ppm& ppm) {
  uint8_t* dib = DibCreate(ppm.width, ppm.height, 24, 0);
  if (!dib) return nullptr;
  for (int32_t y = 0; y < ppm.height; ++y) {
    uint8_t* row = DibPixelData(dib) + int64_t(ppm.height - 1 - y) * DibRowSize(dib);
    for (int32_t x = 0; x < ppm.width; ++x) {
      const uint8_t* p = ppm.At(x, y);
      row[3 * x] = p[2], row[3 * x + 1] = p[1], row[3 * x + 2] = p[0];
    }
  }
  return dib;
}

}  // namespace vorlan
