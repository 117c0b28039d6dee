/*
 * Runs the GoogleTest suite inside the test home and returns its result; a child process leaves
 * the folders to its parent.
 */
#include "testsupport/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    // Has to be read before Enter, which sets this variable itself; read later, the parent would
    // look like a child and its folders would stay behind.
    const bool isChild = std::getenv("CALVORO_TEST_HOME") != nullptr;
    TestHome::Enter();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!isChild)
        TestHome::Leave();
    return result;
}
