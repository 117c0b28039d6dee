// Once per test program: the mail helper module registered in the test's own registry, as
// the installation registers it, so that header words are encoded through it.
#include "foundation/RegisterComModule.h"

#include <gtest/gtest.h>

namespace {
class MailHelperModuleEnvironment : public testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(RegisterComModule(TRUE, QStringLiteral(CORVANE_MODULE))); }
};

const testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new MailHelperModuleEnvironment);
} // namespace
