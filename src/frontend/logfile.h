// The log file: every line the engine prints also goes there unless logging
// is off.  An existing log is first moved aside to a numbered name, so the
// logs of earlier runs survive (000 is the newest backup).
#pragma once

#include "platform/types.h"

// Opens the log named by g_Options.LogfileName (closing an open one first).
// 0 when logging is off (the name is empty or "-"), 1 when a log is open.
// Only a regular file (or no file) of that name is rotated and created anew;
// any other existing name is appended to as it is, and when that cannot be
// done without blocking it is reported and 0 returned.  A new log that
// cannot be created is the code-11 panic.
FLAG OpenLogfile();

// Moves the file to its numbered backup name: "NNN" goes in front of the
// file's own name (logs/run.log -> logs/000run.log); a name that already
// starts with three digits gets the next number (000x -> 001x, 999x ->
// 1000x), and an existing file of the new name is moved up the chain first.
// 1 when the file was moved; 0 when it does not exist, is not a regular
// file, or a step failed (reported; the file stays where it is).
FLAG BackupLogFile(const char* szName);

// Flushes and closes the log; logging is off afterwards.
void CloseLogFile();
