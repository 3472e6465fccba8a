/*
 * Checks that making a control sets the module's resource instance, unset until then, to the host
 * resource library, and that a numbered error message reported through AtlSetErrorInfo takes its
 * text from that library.
 */
#include "framework/KvModuleResources.h"
#include "host/text/KvResourceLibrary.h"
#include "platform/atl/AtlErrorInfo.h"
#include "platform/atl/CAtlModule.h"
#include "platform/atl/CComObject.h"
#include "tests/framework/TestControl.h"

#include <gtest/gtest.h>

namespace {

TEST(ModuleResources, AControlMakesTheHostResourceLibraryTheModulesResourceInstance) {
    CAtlModule module;
    ASSERT_EQ(CAtlModule::Current(), &module);
    const HINSTANCE library = KvModuleResources::Instance();
    ASSERT_NE(library, nullptr) << "libkvres.so lies beside libkvlib.so";
    // Nothing sets the resource instance before a control is made.
    EXPECT_EQ(module.GetResourceInstance(), nullptr);

    CComObject<CTestControl>* made = nullptr;
    ASSERT_EQ(CComObject<CTestControl>::CreateInstance(&made), S_OK);
    CComPtr<IUnknown> control(made->GetUnknown());
    EXPECT_EQ(module.GetResourceInstance(), library);

    // A numbered message reported through the template library reads the host library's text.
    EXPECT_EQ(
        AtlSetErrorInfo(CLSID_TestControl, 159u, 0, nullptr, IID_IKvView4, E_INVALIDARG, nullptr),
        E_INVALIDARG);
    CComPtr<IErrorInfo> error;
    ASSERT_EQ(GetErrorInfo(0, &error), S_OK);
    CComBSTR description;
    ASSERT_EQ(error->GetDescription(&description), S_OK);
    EXPECT_EQ(description.ToUtf8(), ghResourceLibrary.load()->String(159));
    control = nullptr;
}

} // namespace
