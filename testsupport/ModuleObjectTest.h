#pragma once
// A test case with one object of a registered module: created before the case, released
// after it, with every BSTR the case made or took checked to be freed exactly once.
#include "platform/Bstr.h"
#include "platform/ComRuntime.h"

#include <gtest/gtest.h>

template <class Interface, const CLSID& ClassId>
class ModuleObjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CoCreateInstance(ClassId, nullptr, CLSCTX_INPROC_SERVER, Interface::Id,
                                   reinterpret_cast<void**>(&m_object)),
                  S_OK);
        BstrCheckingBegin();
    }
    void TearDown() override
    {
        const BstrCheckReport report = BstrCheckingEnd();
        EXPECT_EQ(report.leaked, 0u);
        EXPECT_EQ(report.badFrees, 0u);
        if (m_object)
            m_object->Release();
        CoUninitialize();
    }

    Interface* m_object = nullptr;
};
