// The scope-exit helper: what it puts back is put back on every way out of the scope.
#include "platform/guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velna {
namespace {

TEST(ScopeExitTest, RunsOnceWhenTheScopeEndsNormallyOrThrows) {
  int runs = 0;
  {
    ScopeExit exit([&runs] { ++runs; });
    EXPECT_EQ(runs, 0);  // not before the scope ends
  }
  EXPECT_EQ(runs, 1);
  try {
    ScopeExit exit([&runs] { ++runs; });
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
    EXPECT_EQ(runs, 2);  // already run while the exception left the scope
  }
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace velna
