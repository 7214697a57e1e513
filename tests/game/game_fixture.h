// The start every game-record test shares: the platform and board tables set
// up once, then per test default options in force mode and a fresh game
// from the start position.
#pragma once

#include <cstring>

#include <gtest/gtest.h>

#include "board/board_tables.h"
#include "board/options.h"
#include "game/gamelist.h"
#include "platform/posix.h"

namespace game_test {

class GameRecordTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(SystemDependentInitialization());
    board_test::EnsureBoardTables();
  }
  void SetUp() override {
    std::memset(static_cast<void*>(&g_Options), 0, sizeof(g_Options));
    g_Options.ePlayMode = MODE_FORCE;
    ASSERT_TRUE(ResetGameToStart());
  }
};

}  // namespace game_test
