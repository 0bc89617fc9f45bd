// vorlan: brings the platform services up, runs the application and takes them down.
#include "editor/app_main.h"
#include "platform/os/startup.h"
#include "script/script_system.h"

int main(int argc, char** argv) {
  // Subsystems above the platform fill their start-up and teardown steps first.
  vorlan::InstallScriptSystemSteps();
  return vorlan::WinMain(argc, argv, vorlan::AppMain);
}
