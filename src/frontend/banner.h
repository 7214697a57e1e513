// The version banner: printed at start-up, by the version command, by test
// scripts and in every panic report.
#pragma once

// The version and build lines and the build settings (console and log),
// then the evaluation weights (log only).  Safe on any thread; it only prints.
void PrintBanner();
