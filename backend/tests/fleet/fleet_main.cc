// The fleet tests' program: one throw-away PostgreSQL cluster for all of them.
#include <gtest/gtest.h>

#include "pg_cluster.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new ovelle::testing::PgClusterEnvironment);
  return RUN_ALL_TESTS();
}
