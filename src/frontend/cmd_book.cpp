/*
 * Runs the "book" console command: BookCommand picks a handler by the first argument, and the
 * handler checks for its own operand and prints a usage text or the current state when it is
 * missing. The handlers share no local state; they change global settings or pass the work to the
 * book and learning code. The file name set by "book name" is the one "book import" later looks
 * up, so the name should be set first. Import is the one handler here that guards the user's game
 * while it runs.
 */
#include "frontend/cmd_book.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "board/options.h"
#include "book/book.h"
#include "frontend/cmd_learn.h"
#include "platform/posix.h"
#include "root/game_state_guard.h"

namespace {

void NameSubcommand(ULONG argc, char* argv[]) {
  if (argc < 3) {
    Trace("Usage: book name <required-filename>\n");
    return;
  }
  // snprintf cuts a name that is too long for the field and still terminates it. The file need not
  // exist, since import accepts a missing book as a new one.
  std::snprintf(g_Options.BookFileName, sizeof(g_Options.BookFileName), "%s", argv[2]);
  Trace("Opening book name set to \"%s\"\n", argv[2]);
}

void DumpSubcommand(ULONG argc, char* argv[], POSITION* pos) {
  if (argc < 3) {
    Trace("Available book dump commands:\n"
          "    book dump learning : show book learning\n"
          "    book dump moves    : show book moves in currentposition\n\n");
    return;
  }
  // Five letters decide, so "learn" is enough. Any other word, not just "moves", lists the book
  // moves for the current position.
  if (strncasecmp(argv[2], "LEARNING", 5) == 0) {
    UpdateUserOpeningList();
  } else {
    BookMove(pos, BOOK_LIST_MOVES);
  }
}

void TournamentSubcommand(ULONG argc, char* argv[]) {
  if (argc < 3) {
    Trace("Tournament mode is currently %s.\n", g_uTournamentMode == 1 ? "TRUE" : "FALSE");
    return;
  }
  // Only the first letter counts, so "true", "T" and "top" all switch the mode on, and an empty
  // word falls to the usage text. The cast is needed because tolower is undefined for negative
  // char values other than EOF.
  switch (std::tolower(static_cast<unsigned char>(argv[2][0]))) {
    case 't':
      g_uTournamentMode = 1;
      Trace("Tournament mode set to TRUE.\n");
      break;
    case 'f':
      g_uTournamentMode = 0;
      Trace("Tournament mode set to FALSE.\n");
      break;
    default:
      Trace("Usage: book tournamentmode [<true | false>]\n");
      break;
  }
}

void HackHackSubcommand(ULONG argc, char* argv[]) {
  if (argc < 3) {
    Trace("Usage: book hackhack <required-filename>\n");
    return;
  }
  FindTerminalPositions(argv[2], 4);
}

void OpeningsSubcommand(ULONG argc, char* argv[]) {
  if (argc < 3) {
    Trace("Usage: book openings <required-filename>\n");
    return;
  }
  // Nothing reads opening names yet; only a missing file is reported.
  if (!SystemDoesFileExist(argv[2])) Trace("Error (file doesn't exist): %s\n", argv[2]);
}

void ImportSubcommand(ULONG argc, char* argv[]) {
  if (argc < 3) {
    Trace("Usage: book import <required-filename>\n");
    return;
  }
  const char* szFile = argv[2];
  if (!SystemDoesFileExist(szFile)) {
    Trace("Error (file doesn't exist): %s\n", szFile);
    return;
  }
  const char* szExtension = std::strrchr(szFile, '.');
  // The null test must come first, as a name without a dot has no extension to compare. Four
  // characters are compared without regard to case, so "games.PGN" passes, and so does
  // "games.pgn2".
  if (szExtension == nullptr || strncasecmp(szExtension, ".pgn", 4) != 0) {
    Trace("Error (unknown filetype): %s\n", szFile);
    return;
  }
  // The import plays every game into the game record; the user's game
  // comes back afterwards.
  const GAME_STATE_GUARD keepGame;
  // Only the message depends on this test; the import goes ahead either way.
  if (SystemDoesFileExist(g_Options.BookFileName)) {
    Trace("The opening book %s already exists, importing new lines\n", g_Options.BookFileName);
  } else {
    Trace("The opening book %s does not exists, creating new book\n", g_Options.BookFileName);
  }
  LearnPgnOpenings(szFile);
}

}  // namespace

// argc includes the word "book" itself, so argv[1] is the sub-command and argv[2] its operand.
COMMAND(BookCommand) {
  if (argc < 2) {
    Trace("Available opening book commands:\n\n"
          "    book name          : set opening book file\n"
          "    book import        : import PGN or EDT data to book file\n"
          "    book dump learning : show book learning\n"
          "    book dump moves    : show book moves in current position\n"
          "    book edit          : edit book moves in current position\n"
          "    book tourn         : view / toggle tournament mode\n"
          "    book openings      : read opening line names PGN file\n"
          "    book hackhack      : read PGN files looking for mate\n\n");
    return;
  }
  // A sub-command matches a word when it starts with the word's first N
  // letters; the first match runs and "edit" (or anything else) does nothing.
  const char* szSub = argv[1];
  // The number is how many letters must match: "tourn" selects tournament mode but "tour" selects
  // nothing, and "names" still runs the name handler.
  if (strncasecmp(szSub, "NAME", 4) == 0) {
    NameSubcommand(argc, argv);
  } else if (strncasecmp(szSub, "DUMP", 4) == 0) {
    DumpSubcommand(argc, argv, pos);
  } else if (strncasecmp(szSub, "TOURNAMENTMODE", 5) == 0) {
    TournamentSubcommand(argc, argv);
  } else if (strncasecmp(szSub, "HACKHACK", 8) == 0) {
    HackHackSubcommand(argc, argv);
  } else if (strncasecmp(szSub, "OPENINGS", 8) == 0) {
    OpeningsSubcommand(argc, argv);
  } else if (strncasecmp(szSub, "IMPORT", 6) == 0) {
    ImportSubcommand(argc, argv);
  }
}
