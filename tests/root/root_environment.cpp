// Every root test runs after the platform start-up, on the board tables,
// with the engine's default options and the game at the start position.
#include <gtest/gtest.h>

#include "board/board_tables.h"
#include "game/gamelist.h"
#include "platform/posix.h"
#include "root_fixture.h"

namespace {

class RootEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(SystemDependentInitialization(), 1u);
    board_test::EnsureBoardTables();
    root_test::SetDefaultRootOptions();
    ASSERT_TRUE(ResetGameToStart());
  }
};

const testing::Environment* const g_pEnvironment = testing::AddGlobalTestEnvironment(new RootEnvironment);

}  // namespace
