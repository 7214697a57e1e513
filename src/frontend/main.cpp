// The engine's entry point: start-up, the banner, the input system, the main
// loop and the orderly exit.
#include "frontend/banner.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "frontend/options.h"
#include "frontend/startup.h"
#include "platform/posix.h"

int main(int argc, char* argv[]) {
  Trace("Setting up, please wait...\n");
  if (!SystemDependentInitialization()) {
    Trace("main: Operating system dependent init code failed, aborting.\n");
    SystemExitProcess(-1);
  }
  // A panic report from here on carries the banner; the position and move
  // dump of codes 1 and 6 is not registered yet.
  SystemSetPanicHooks(PrintBanner, nullptr);

  InitializeEngine(argc, argv);
  PrintBanner();

  if (g_Options.BatchMode) {
    InitInputSystemInBatchMode();
  } else {
    StartInputThread();
  }
  MainLoop();

  Trace("MAIN THREAD: thread terminating.\n");
  CleanupEverything();
  SystemExitProcess(0);
}
