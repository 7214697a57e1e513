// The engine's entry point: start-up, the banner, the input system, the main
// loop and the orderly exit.
#include "board/dump.h"
#include "frontend/banner.h"
#include "frontend/input.h"
#include "frontend/mainloop.h"
#include "board/options.h"
#include "frontend/startup.h"
#include "platform/posix.h"

int main(int argc, char* argv[]) {
  Trace("Setting up, please wait...\n");
  if (!SystemDependentInitialization()) {
    Trace("main: Operating system dependent init code failed, aborting.\n");
    SystemExitProcess(-1);
  }
  // A panic report from here on carries the banner, and for the codes that
  // concern a position and a move, a dump of both.
  SystemSetPanicHooks(PrintBanner, PanicDumpHook);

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
