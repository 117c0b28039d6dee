#pragma once
// What the mail-check worker's test programs share: the program set up as the worker
// needs it (Qt application, installed modules, language file, registry keys), the test
// account "alice" and a main window that counts the ends of account checks.
#include "platform/WindowHandle.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <cstdint>
#include <memory>

class WorkerTestProgram : public testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<QApplication> m_app;
};

// Account 0, the only one: alice on the POP3 server at port of this machine.
void SaveTestAccount(uint16_t port);

struct CheckEndCounter {
    std::atomic<int> checksDone{0};
    WindowHandle window;
    CheckEndCounter();
};
