// The command table: every command word the engine understands, in the order
// that help lists them.
#include "frontend/command.h"

#include <strings.h>

#include "frontend/cmd_bench.h"
#include "frontend/cmd_book.h"
#include "frontend/cmd_clock.h"
#include "frontend/cmd_eval.h"
#include "frontend/cmd_evaldna.h"
#include "frontend/cmd_game.h"
#include "frontend/cmd_help.h"
#include "frontend/cmd_learn.h"
#include "frontend/cmd_perft.h"
#include "frontend/cmd_protocol.h"
#include "frontend/cmd_script.h"
#include "frontend/cmd_set.h"
#include "frontend/mainloop.h"

// Columns: name, handler, runs while searching, hidden, protocol group, help.
const COMMAND_ENTRY g_CommandTable[NUM_COMMANDS] = {
    {"?", MoveNowCommand, 1, 0, 1, "Stop thinking and move immediately"},
    {".", DotCommand, 1, 0, 1, "Show engine's current best line when in analyze mode"},
    {"accepted", AcceptedCommand, 1, 1, 1, ""},
    {"analyze", AnalyzeCommand, 0, 0, 1, "Enter analyze mode"},
    {"avoid", AvoidCommand, 0, 0, 0, "Set a move to avoid (up to three)"},
    {"bench", BenchCommand, 0, 0, 0, "Run a benchmark search and show its speed"},
    {"bestmove", BestmoveCommand, 0, 1, 0, ""},
    {"black", BlackCommand, 0, 0, 1, "Sets black to move and computer to play white"},
    {"book", BookCommand, 0, 0, 0, "Manage the opening book"},
    {"computer", ComputerCommand, 1, 0, 0, "Informs the engine that it is playing another computer"},
    {"dump", DumpCommand, 1, 0, 0, "Dumps a structure, position, moves, or pgn"},
    {"easy", EasyCommand, 0, 0, 1, "Disable pondering"},
    {"draw", AcceptedCommand, 1, 0, 0, "Offer the engine a draw"},
    {"edit", EditCommand, 0, 1, 1, ""},
    {"eval", EvalCommand, 0, 0, 0, "Run a static eval"},
    {"evaldna", EvalDnaCommand, 0, 0, 0, "Read or write the DNA from the eval code."},
    {"exit", ExitCommand, 0, 0, 1, "Leave analyze mode"},
    {"force", ForceCommand, 0, 0, 1, "Enter force mode, engine plays neither side"},
    {"go", GoCommand, 0, 0, 1, "Sets engine to play side on move, begin thinking"},
    {"hard", HardCommand, 0, 0, 1, "Enable pondering"},
    {"help", HelpCommand, 1, 0, 0, "Show a list of commands available"},
    {"hint", HintCommand, 0, 0, 1, "Ask the engine for a hint"},
    {"id", IdCommand, 1, 0, 0, "Set a problem id name"},
    {"level", LevelCommand, 0, 0, 1, "Sets game time controls"},
    {"name", NameCommand, 1, 0, 0, "Tell the engine your name"},
    {"new", NewCommand, 0, 0, 1, "Start a new game"},
    {"nopost", NoPostCommand, 1, 0, 1, "Do not show thinking"},
    {"otim", OtimCommand, 1, 0, 1, "Inform the engine about opponent's clock"},
    {"perft", PerftCommand, 0, 0, 0, "Run a perft test on the move generator code."},
    {"ping", PingCommand, 1, 1, 1, ""},
    {"playother", PlayOtherCommand, 0, 0, 1, "Play the other side"},
    {"post", PostCommand, 1, 0, 1, "Show thinking"},
    {"protover", ProtoverCommand, 1, 1, 1, ""},
    {"psqt", PsqtCommand, 0, 1, 0, ""},
    {"quit", QuitCommand, 1, 0, 0, "Exit the engine"},
    {"random", RandomCommand, 1, 1, 1, ""},
    {"rated", RatedCommand, 1, 0, 0, "Inform the engine that this is a rated game"},
    {"rating", RatingCommand, 1, 0, 1, "Inform the engine ratings"},
    {"remove", RemoveCommand, 0, 0, 1, "Take back a full move"},
    {"result", ResultCommand, 0, 0, 1, "Inform the engine about a game result"},
    {"script", ScriptCommand, 0, 0, 0, "Run a script"},
    {"sd", SdCommand, 1, 0, 1, "Set engine maximum search depth"},
    {"set", SetCommand, 1, 0, 0, "View or change an engine variable"},
    {"setboard", SetBoardCommand, 0, 0, 1, "Load a board position"},
    {"solution", SolutionCommand, 0, 0, 0, "Set a solution move (up to three)"},
    {"sn", SnCommand, 0, 0, 1, "Set the engine max nodes per search limit"},
    {"st", StCommand, 0, 0, 1, "Set the engine search time"},
    {"test", TestCommand, 0, 0, 0, "Run an internal debugging command"},
    {"time", TimeCommand, 1, 0, 1, "Tell the engine how its clock stands"},
    {"undo", UndoCommand, 0, 0, 1, "Take back a halfmove"},
    {"unrated", UnratedCommand, 1, 0, 0, "Tell the engine that the game is unrated"},
    {"variant", VariantCommand, 0, 0, 1, "Tell the engine what variant the game is"},
    {"version", VersionCommand, 1, 0, 0, "Display current version number and build options"},
    {"white", WhiteCommand, 0, 0, 1, "Sets white to move, engine plays black"},
    {"winboard", XboardCommand, 1, 1, 1, ""},
    {"xboard", XboardCommand, 1, 1, 1, ""},
};

// Walks g_CommandTable from the top and compares whole words, so an abbreviation finds nothing,
// unlike the variable names of set. The other columns play no part: "ping" is found although help
// never lists it, and heeding fRunsWhileSearching is left to whoever uses the row. The result
// points into the constant table, so it stays valid for the whole run and must not be freed. The
// word must be a terminated string, not null.
const COMMAND_ENTRY* LookupCommand(const char* szWord) {
  // The rows are not strictly sorted ("easy" stands before "draw", "solution" before "sn"), so a
  // binary search could miss words. If two rows ever had the same name, the upper one would win.
  // NUM_COMMANDS must equal the number of rows: a larger count would leave zeroed rows at the end,
  // and their null names would reach strcasecmp.
  for (const COMMAND_ENTRY& e : g_CommandTable) {
    // Zero means the same letters and the same length, case aside. "SETBOARD" does not stop at
    // "set", because its B meets the end of that name, and matches the next row instead. A compare
    // cut to the length of the row's name would send it to SetCommand.
    if (strcasecmp(e.szName, szWord) == 0) return &e;
  }
  // Reached for an unknown word and also for an empty one, since no row has an empty name. Nothing
  // is printed here, so the caller must test for null before it uses the handler.
  return nullptr;
}
