// Protocol and information commands: xboard handshake, ping, posting and
// pondering switches, ratings and names, analyze mode, the problem id.
#pragma once

#include "frontend/command.h"
#include "platform/types.h"

// The play mode that analyze saved; -1 before the first analyze.
extern INT g_eSavedPlayMode;
// The id of the loaded test problem (at most 255 characters).

COMMAND(MoveNowCommand);     // ?
COMMAND(DotCommand);         // .
COMMAND(AcceptedCommand);    // accepted, draw
COMMAND(AnalyzeCommand);
COMMAND(ExitCommand);
COMMAND(ComputerCommand);
COMMAND(EasyCommand);
COMMAND(HardCommand);
COMMAND(EditCommand);
COMMAND(HintCommand);
COMMAND(IdCommand);
COMMAND(NameCommand);
COMMAND(PostCommand);
COMMAND(NoPostCommand);
COMMAND(PingCommand);
COMMAND(ProtoverCommand);
COMMAND(RandomCommand);
COMMAND(RatedCommand);
COMMAND(UnratedCommand);
COMMAND(RatingCommand);
COMMAND(VariantCommand);
COMMAND(VersionCommand);
COMMAND(XboardCommand);      // xboard, winboard
