// A whole krt test of a simulated Zip 100 and of a simulated 2 GB Jaz, each in
// a child process under an address-space limit (1.5 GB; --limit-mb=N changes
// it). The child starts as krt does on simulated drives (a description file
// named by KRT_SIMULATED_DRIVES), wired as the program wires it without the
// window, with user data in some sectors, and presses Start once the drive is
// ready. Per drive: how the child ended, the result page, whether the
// cartridge holds its data as before, the time of the test, the resident
// memory at the start and the peak (the child's maximum resident set).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "cartridge_tester/krt_test_rig.h"
#include "cartridge_tester/tester_app.h"

namespace krt {
namespace {

struct DriveKind {
  const char* name;
  const char* type;
  uint32_t lastSector;
};

// Resident memory now, in MB.
long ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6) / 1024;
  return -1;
}

// Sectors that hold a user's files: every 97th of the first 200,000.
void PutUserData(SimCartridge& c) {
  uint8_t sector[kSectorSize];
  for (uint32_t lba = 0; lba < 200000 && lba <= c.lastSector; lba += 97) {
    for (uint32_t i = 0; i < kSectorSize; ++i) sector[i] = static_cast<uint8_t>(lba + i * 7);
    c.WriteSector(lba, sector);
  }
}

// Whether every sector reads as it did, looking only at those either holds
// apart from their default bytes.
bool SameData(const SimCartridge& now, const SimCartridge& was) {
  uint8_t a[kSectorSize], b[kSectorSize];
  for (const auto* held : {&now.sectors, &was.sectors})
    for (const auto& [lba, bytes] : *held) {
      now.ReadSector(lba, a);
      was.ReadSector(lba, b);
      if (std::memcmp(a, b, kSectorSize) != 0) return false;
    }
  return true;
}

// The child: one whole test; exit code 0 when the cartridge came back as it was.
int RunTest(const DriveKind& kind, const std::string& folder) {
  const std::string path = folder + "/drives.txt";
  std::ofstream(path) << "adapter sim0 65536\ndrive " << kind.type
                      << " target=5\ncartridge last=" << kind.lastSector << " pool1=1000\n";
  setenv(kSimulatedDrivesVariable, path.c_str(), 1);
  std::string error;
  Backends backends = MakeBackends(std::getenv(kSimulatedDrivesVariable), error);
  if (!backends.transport) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  SimCartridge& medium =
      *static_cast<SimulatedTransport*>(backends.transport.get())->Drive(0, 5)->cartridge;
  PutUserData(medium);
  const SimCartridge before = medium;

  ScriptedPrompt prompt;
  RecordingView view;
  TesterApp app(std::move(backends));
  app.StartScsi();
  app.AttachView(view);
  app.Tick();
  if (app.State().driveState != kStateReady) return 4;
  const long startMb = ResidentMb();
  const auto start = std::chrono::steady_clock::now();
  app.StartStop();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool same = SameData(medium, before);
  std::printf("%-14s %-10s %8.1f s %8ld MB", view.results.c_str(), same ? "as before" : "CHANGED",
              seconds, startMb);
  for (const PromptRecord& p : prompt.asked)
    std::fprintf(stderr, "%s: %s\n", kind.name, p.text.c_str());
  std::fflush(stdout);
  return same && view.results == "perfectresult" && prompt.asked.empty() ? 0 : 2;
}

}  // namespace
}  // namespace krt

int main(int argc, char** argv) {
  long limitMb = 1536;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--limit-mb=", 11) == 0) limitMb = std::atol(argv[i] + 11);
  const krt::DriveKind kinds[] = {{"Zip 100", "zip", 196607}, {"Jaz 2GB", "jaz", 4194303}};
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("krt-memory-" + std::to_string(getpid())))
          .string();
  std::filesystem::create_directories(folder);
  std::printf("krt whole test, simulated drives, address space limited to %ld MB\n", limitMb);
  std::printf("%-8s %-14s %-10s %10s %11s %10s  end\n", "drive", "result", "cartridge", "time",
              "start RSS", "peak RSS");
  int failures = 0;
  for (const krt::DriveKind& kind : kinds) {
    std::printf("%-8s ", kind.name);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      const rlimit limit{rlim_t(limitMb) << 20, rlim_t(limitMb) << 20};
      setrlimit(RLIMIT_AS, &limit);
      std::_Exit(krt::RunTest(kind, folder));
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    failures += !passed;
    // A child that died printed nothing of its own.
    if (WIFSIGNALED(status)) std::printf("%-14s %-10s %10s %11s", "-", "-", "-", "-");
    std::printf(" %8ld MB  ", usage.ru_maxrss / 1024);
    if (WIFSIGNALED(status))
      std::printf("killed by signal %d (%s)\n", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else
      std::printf("exit %d\n", WEXITSTATUS(status));
  }
  std::filesystem::remove_all(folder);
  return failures ? 1 : 0;
}
