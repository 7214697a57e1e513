// Protocol and information commands.
#include "frontend/cmd_protocol.h"

#include <cctype>
#include <cstdlib>

#include "frontend/banner.h"
#include "frontend/number_text.h"
#include "board/options.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root/think.h"

// Answers the chess interface with short handlers that flip switches in g_Options, print a reply
// through Trace, or pass names, ratings and the stop request on to other modules. Later commands
// find the new settings in g_Options, so a handler has nothing to return. Analyze and exit work as
// a pair through the variable below: the first stores the play mode there, the second puts it
// back.
INT g_eSavedPlayMode = -1;

COMMAND(MoveNowCommand) {
  Trace("MOVE NOW COMMAND --> stop searching now\n");
  SetSearchStopFlag();
}

COMMAND(DotCommand) {
  if (g_Options.ePlayMode == MODE_ANALYZE) {
    Trace("%s\n", g_Options.szBestLine);
  }
}

COMMAND(AcceptedCommand) {}

COMMAND(AnalyzeCommand) {
  // A repeated analyze must not save again: it would store MODE_ANALYZE itself, and exit could
  // then no longer leave the mode.
  if (g_Options.ePlayMode != MODE_ANALYZE) {
    g_eSavedPlayMode = static_cast<INT>(g_Options.ePlayMode);
    g_Options.ePlayMode = MODE_ANALYZE;
  }
}

COMMAND(ExitCommand) {
  // Outside analyze mode exit does nothing, so the initial -1 is not cast into a play mode.
  if (g_Options.ePlayMode == MODE_ANALYZE) {
    g_Options.ePlayMode = static_cast<ULONG>(g_eSavedPlayMode);
  }
}

COMMAND(ComputerCommand) {
  g_Options.fOpponentIsComputer = 1;
  Trace("tellics +alias whisper kib\n");
}

COMMAND(EasyCommand) { g_Options.ThinkOnOpponentsTime = 0; }

COMMAND(HardCommand) { g_Options.ThinkOnOpponentsTime = 1; }

COMMAND(EditCommand) {
  Trace("Error (obsolete command): %s\n", argv[0]);
  Trace("\n");
  Trace("Please upgrade to an xboard interface that sets up positions with setboard.\n");
}

COMMAND(HintCommand) { Trace("Error (not implemented): %s\n", argv[0]); }

COMMAND(IdCommand) {
  if (argc < 2) {
    Trace("The current position's id is: \"%s\"\n", g_szProblemId);
    return;
  }
  // Everything after the command word, blanks dropped: "WAC 001" -> "WAC001".
  const char* p = szInput;
  while (*p != '\0' && !std::isspace(static_cast<unsigned char>(*p))) p++;
  ULONG u = 0;
  // Reads szInput rather than argv[1], so an id of several words is joined whole; the bound keeps
  // one byte for the terminator and cuts longer ids.
  for (; *p != '\0' && u < sizeof(g_szProblemId) - 1; p++) {
    if (!std::isspace(static_cast<unsigned char>(*p))) g_szProblemId[u++] = *p;
  }
  g_szProblemId[u] = '\0';
}

static void _EnterXboardMode() {
  g_Options.Xboard = 1;
  Trace("\n\n");
}

COMMAND(NameCommand) {
  // A bare name command acts like xboard; only one with an argument sets the opponent's name.
  if (argc < 2) {
    _EnterXboardMode();
    return;
  }
  SetOpponentsName(argv[1]);
}

COMMAND(PostCommand) { g_Options.PostLines = 1; }

COMMAND(NoPostCommand) { g_Options.PostLines = 0; }

COMMAND(PingCommand) {
  if (argc >= 2) Trace("pong %s\n", argv[1]);
}

COMMAND(ProtoverCommand) {
  Trace("feature sigint=0 sigterm=0 myname=\"vantrel %s\" ping=1 setboard=1 playother=1 "
        "colors=0 time=1 analyze=1 pause=0 reuse=1 done=1\n",
        "1.00");
}

COMMAND(RandomCommand) { Trace("%u\n", static_cast<unsigned>(std::rand())); }

COMMAND(RatedCommand) { g_Options.fRated = 1; }

COMMAND(UnratedCommand) { g_Options.fRated = 0; }

COMMAND(RatingCommand) {
  if (argc < 3) {
    Trace("Error (bad usage): %s\n", argv[0]);
    return;
  }
  // The engine's own rating comes first, the opponent's second; values too big for 32 bits are
  // capped instead of wrapping.
  SetMyRating(SaturateToU32(ReadDecimal(argv[1])));
  SetOpponentsRating(SaturateToU32(ReadDecimal(argv[2])));
}

COMMAND(VariantCommand) {
  Trace("Error (not implemented): %s\n", argv[0]);
  Trace("tellics abort\n");
}

COMMAND(VersionCommand) { PrintBanner(); }

COMMAND(XboardCommand) { _EnterXboardMode(); }
