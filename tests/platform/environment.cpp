// Every test of the platform layer runs after the layer's start-up, as the
// engine's own code does.

#include <gtest/gtest.h>

#include "platform/posix.h"

namespace {

class PlatformEnvironment : public testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(SystemDependentInitialization(), 1u); }
};

const testing::Environment* const g_pEnvironment =
    testing::AddGlobalTestEnvironment(new PlatformEnvironment);

}  // namespace
