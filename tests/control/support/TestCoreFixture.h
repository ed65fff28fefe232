#pragma once

#include "TestCoreApp.h"
#include "TestKov.h"

#include <gtest/gtest.h>

// A fixture whose tests share one real core: loaded before the suite's first
// test and unloaded after its last; each test's root answers with its app.
// Base is the GoogleTest fixture to build on (plain or parameterised). A
// derived SetUp calls this one first and stops on its failure.
template <class Base = ::testing::Test>
class TestCoreFixture : public Base
{
protected:
    static void SetUpTestSuite() { s_core = new TestCoreApp(); }
    static void TearDownTestSuite()
    {
        delete s_core;
        s_core = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(nullptr, s_core->app()) << s_core->error().toStdString();
        m_kov.parts.app = s_core->app();
    }

    static inline TestCoreApp* s_core = nullptr;
    TestKov m_kov;
};
