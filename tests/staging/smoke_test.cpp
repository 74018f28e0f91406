/*
 * A test with an empty body: it passes once its binary links and runs.
 */
#include <gtest/gtest.h>
TEST(StagingSmoke, Links) { SUCCEED(); }
