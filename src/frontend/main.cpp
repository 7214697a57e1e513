// The engine's entry point: start-up, the banner, the input system, the main
// loop and the orderly exit.
#include "frontend/banner.h"
#include "frontend/options.h"
#include "frontend/startup.h"
#include "platform/posix.h"

namespace {

// ---------------------------------------------------------------- placeholders
//
// The input system and the main loop are not built yet: standard input is
// not read, and the main loop returns at once, so the engine starts, prints
// its banner and shuts down cleanly.

void StartInputThreadPlaceholder() {}

// Batch mode needs an initial command even now.
void InitInputSystemInBatchModePlaceholder() {
  if (g_szInitialCommand[0] == '\0') {
    Panic(8, 0, "Batch mode specified with no initial command", 0, 0, "input", __LINE__);
  }
}

void MainLoopPlaceholder() {}

}  // namespace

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
    InitInputSystemInBatchModePlaceholder();
  } else {
    StartInputThreadPlaceholder();
  }
  MainLoopPlaceholder();

  Trace("MAIN THREAD: thread terminating.\n");
  CleanupEverything();
  SystemExitProcess(0);
}
