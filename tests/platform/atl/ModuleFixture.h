// A fixture that gives each test the process's module, with the test class table, and checks
// afterwards that every object the test made is gone and nothing holds the server.
#pragma once

#include "tests/platform/atl/TestObjects.h"

#include <gtest/gtest.h>

class ModuleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        TestCounters::Reset();
        ASSERT_EQ(CAtlModule::Current(), &module);
        ASSERT_EQ(module.Init(TestObjectMap, nullptr), S_OK);
    }
    void TearDown() override {
        module.Term();
        EXPECT_EQ(TestCounters::live, 0) << "an object outlived its last reference";
        EXPECT_EQ(module.GetLockCount(), 0);
    }

    CAtlModule module;
};
