// Reading elevation models: a 2000 x 2000 header-form model, uncompressed and
// run-length packed, and a text-form model of 1000 profiles of 1000
// elevations. Reports the load time and bytes per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filters/dem/dem_reader.h"
#include "geometry/polygon/polygon_object.h"
#include "platform/os/text.h"
#include "scene/tags/data_tag_types.h"
#include "scene/documents/document.h"
#include "scene/tags/document_tag_types.h"
#include "scene/files/file_context.h"
#include "scene/settings/preferences_record.h"

namespace {

using namespace vorlan;

// Synthetic elevation files are written to the temporary directory and then loaded through
// LoadDem, with only the loading timed. All writers take their elevations from Height, so the
// plain and packed files hold the same terrain. LoadModel is the shared timing loop; the
// benchmarks differ only in the file they pass to it.
constexpr int32_t kSide = 2000;

// A smooth wave of up to 300 either way plus a ripple of 0 to 4, cut to an integer: column 1 of
// row 0 gives 2.99995 + 2, stored as 4. Neighbouring columns differ by less than 7, so their
// differences fit in one byte.
int16_t Height(int32_t column, int32_t row) {
  return int16_t(300.0 * std::sin(column * 0.01) * std::cos(row * 0.013) + (column * 7 + row * 3) % 5);
}

// Stores the value with its highest byte first: 2000 becomes 00 00 07 D0. The four bytes from the
// offset on must already exist in the vector.
void PutLong(std::vector<uint8_t>& out, size_t at, int32_t value) {
  for (int32_t i = 0; i < 4; ++i) out[at + i] = uint8_t(uint32_t(value) >> (24 - 8 * i));
}

std::string WriteHeaderForm(const char* name, bool packed) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::vector<uint8_t> bytes(2048, 0);
  const char magic[] = "Vista DEM File";
  std::copy(magic, magic + sizeof magic, bytes.begin());
  PutLong(bytes, 128, packed ? 1 : 0);
  PutLong(bytes, 136, kSide);
  PutLong(bytes, 140, kSide);
  for (int32_t row = 0; row < kSide; ++row) {
    if (!packed) {
      for (int32_t column = 0; column < kSide; ++column) {
        const uint16_t h = uint16_t(Height(column, row));
        bytes.push_back(uint8_t(h >> 8));
        bytes.push_back(uint8_t(h));
      }
      continue;
    }
    // Delta coding, then literal runs of at most 128 bytes.
    std::vector<uint8_t> delta;
    // The first elevation of a row is stored whole, so each row can be decoded without the one
    // before.
    int16_t previous = Height(0, row);
    delta.push_back(uint8_t(uint16_t(previous) >> 8));
    delta.push_back(uint8_t(previous));
    for (int32_t column = 1; column < kSide; ++column) {
      const int16_t h = Height(column, row);
      const int32_t d = h - previous;
      // A difference of -128 is left out because its byte, 0x80, announces a full 16-bit
      // elevation.
      if (d > -128 && d < 128) {
        delta.push_back(uint8_t(int8_t(d)));
      } else {
        delta.push_back(0x80);
        delta.push_back(uint8_t(uint16_t(h) >> 8));
        delta.push_back(uint8_t(h));
      }
      previous = h;
    }
    std::vector<uint8_t> row_bytes;
    // Each run is preceded by its length less one. A row here has 2 + 1999 = 2001 delta bytes,
    // giving 15 runs of 128 and one of 81, so 2017 bytes with the 16 run bytes; the row's length
    // is then written as 07 E1.
    for (size_t at = 0; at < delta.size(); at += 128) {
      const size_t run = std::min<size_t>(128, delta.size() - at);
      row_bytes.push_back(uint8_t(run - 1));
      row_bytes.insert(row_bytes.end(), delta.begin() + long(at), delta.begin() + long(at + run));
    }
    bytes.push_back(uint8_t(row_bytes.size() >> 8));
    bytes.push_back(uint8_t(row_bytes.size()));
    bytes.insert(bytes.end(), row_bytes.begin(), row_bytes.end());
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  return path;
}

std::string WriteTextForm(const char* name, int32_t profiles = 1000) {
  constexpr int32_t kElevations = 1000;
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path);
  out << std::string(144, ' ');
  for (int32_t i = 0; i < 34; ++i) out << "0 ";
  out << "1 " << profiles << " 1 1 " << kElevations << "\n";
  for (int32_t column = 1; column <= profiles; ++column) {
    // The header line already ends in "1 1 1000", the head of the first profile, so heads are
    // written only from the second profile on.
    if (column > 1) out << "1 " << column << " " << kElevations << "\n";
    // The D exponents are Fortran notation: 2.5D+04 is 25000.
    out << "1 2.5D+04 1.8D+05 0.0 100 900\n";
    for (int32_t s = 0; s < kElevations; ++s) out << Height(column, s) << (s % 6 == 5 ? "\n" : " ");
    out << "\n";
  }
  return path;
}

void LoadModel(benchmark::State& state, const std::string& path) {
  static const bool registered = [] {
    RegisterDataTagTypes();
    RegisterDocumentTagTypes();
    return RegisterPolygonTypes() != 0;
  }();
  if (!registered) {
    state.SkipWithError("types not registered");
    return;
  }
  FilterSettings settings;
  for (auto _ : state) {
    // A new document for each pass keeps models from piling up; its destruction is timed along
    // with the load.
    Document document;
    FileContext context;
    context.loadObjects = 1;
    context.settings = &settings;
    context.document = &document;
    StrCopyBounded(context.path, path.c_str(), kFileContextPathLength);
    if (LoadDem(&context) != 0) state.SkipWithError("the model did not load");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(std::filesystem::file_size(path)));
}

void BM_DemUncompressed(benchmark::State& state) {
  // Being static, the path is computed and the file written only on the first call, however often
  // the benchmark function is entered.
  static const std::string path = WriteHeaderForm("vorlan_bench_plain.dem", false);
  LoadModel(state, path);
}
BENCHMARK(BM_DemUncompressed)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DemPacked(benchmark::State& state) {
  static const std::string path = WriteHeaderForm("vorlan_bench_packed.dem", true);
  LoadModel(state, path);
}
BENCHMARK(BM_DemPacked)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DemText(benchmark::State& state) {
  static const std::string path = WriteTextForm("vorlan_bench_text.dem");
  LoadModel(state, path);
}
BENCHMARK(BM_DemText)->Unit(benchmark::kMillisecond)->Iterations(2);

// The text form at 250 to 2000 profiles of 1000 elevations: the growth per doubling.
void BM_DemTextProfiles(benchmark::State& state) {
  // The profile count in the name gives each size its own file. This file is rewritten on each
  // call, before the timed loop starts.
  const std::string name = "vorlan_bench_text_" + std::to_string(state.range(0)) + ".dem";
  LoadModel(state, WriteTextForm(name.c_str(), int32_t(state.range(0))));
}
BENCHMARK(BM_DemTextProfiles)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
