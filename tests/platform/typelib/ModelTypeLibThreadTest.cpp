// The process's one OrrelLib type library, built and read by several threads at once.
#include "platform/typelib/OrrelGuids.h"
#include "platform/typelib/OrrelTypeLib.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Four threads each get the type library from OrrelTypeLib and, while they hold one, fetch the
// IKvView4 type info 200 times, reading one function description on each pass and counting every
// failed HRESULT in their own slot. After all threads join, the test expects no failures and the
// same non-null library pointer from every thread.
TEST(ModelTypeLibThreads, ThreadsShareOneLibraryAndReadItTogether) {
    constexpr std::size_t kThreads = 4;
    std::vector<ITypeLib*> seen(kThreads);
    std::vector<int> failures(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CComPtr<ITypeLib> library;
            failures[t] += FAILED(OrrelTypeLib(&library)) ? 1 : 0;
            seen[t] = library.p;
            // When OrrelTypeLib leaves the pointer empty the loop is skipped, and the non-null
            // check after the join reports it.
            for (UINT i = 0; library && i < 200; ++i) {
                CComPtr<ITypeInfo> type;
                failures[t] += FAILED(library->GetTypeInfoOfGuid(IID_IKvView4, &type)) ? 1 : 0;
                FUNCDESC* desc = nullptr;
                failures[t] += FAILED(type->GetFuncDesc(i % 40, &desc)) ? 1 : 0;
                type->ReleaseFuncDesc(desc);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t t = 0; t < kThreads; ++t) {
        EXPECT_EQ(failures[t], 0);
        EXPECT_NE(seen[t], nullptr);
        EXPECT_EQ(seen[t], seen[0]);
    }
}

} // namespace
