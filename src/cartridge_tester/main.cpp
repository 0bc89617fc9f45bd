// krt: tests Zip and Jaz cartridges without destroying their data.
#include <cstdio>
#include <cstdlib>

#include "cartridge_tester/tester_app.h"

int main() {
  std::string error;
  auto transport = krt::MakeTransport(std::getenv(krt::kSimulatedDrivesVariable), error);
  if (!transport) {
    std::fprintf(stderr, "krt: %s\n", error.c_str());
    return 1;
  }
  krt::TesterApp app(std::move(transport));
  app.StartScsi();
  app.CheckDriver();
  app.Shutdown();
  return 0;
}
