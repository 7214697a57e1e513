// evaldna: read (or load) the evaluation weights from a DNA file, write them
// to a new file, or print them.
#include "frontend/cmd_evaldna.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "eval/dna.h"
#include "platform/posix.h"

namespace {

using TEXT_PRINTER = void (*)(const char* szFormat, ...);

// The printers format at most 8191 characters; a DNA text of wide weights
// can be longer, so it goes out in slices after its prefix.
void PrintDnaText(TEXT_PRINTER pfnPrint, const char* szPrefix, const char* szText) {
  constexpr int SLICE = 4096;
  pfnPrint("%s", szPrefix);
  const char* p = TextOrNull(szText);
  for (std::size_t uLeft = std::strlen(p); uLeft > 0;) {
    const int n = uLeft < SLICE ? static_cast<int>(uLeft) : SLICE;
    pfnPrint("%.*s", n, p);
    p += n;
    uLeft -= static_cast<std::size_t>(n);
  }
  pfnPrint("\n");
}

}  // namespace

COMMAND(EvalDnaCommand) {
  if (argc < 2) {
    Trace("Usage: evaldna <read | write> <filename>\n       evaldna dump\n");
    return;
  }
  const char* szVerb = argv[1];
  if (strcasecmp(szVerb, "write") == 0) {
    if (argc < 3) {
      Trace("Error (missing argument)\n");
    } else if (WriteEvalDnaFile(argv[2])) {
      Trace("DNA file written.\n");
    } else {
      Trace("Error writing dna file.\n");
    }
  } else if (strcasecmp(szVerb, "read") == 0 || strcasecmp(szVerb, "load") == 0) {
    if (argc < 3) {
      Trace("Error (missing argument)\n");
    } else if (!ReadEvalDnaFile(argv[2])) {
      Trace("Error reading dna file.\n");
    } else {
      Trace("Loaded dna file \"%s\"\n", argv[2]);
      char* szText = EvalDnaToString();
      PrintDnaText(LogPrintf, "(New) dna: ", szText);
      std::free(szText);
    }
  } else if (strcasecmp(szVerb, "dump") == 0) {
    TraceEvalDna();
  }
}

void TraceEvalDna() {
  char* szText = EvalDnaToString();
  PrintDnaText(Trace, "EvalDNA: ", szText);
  std::free(szText);
}
