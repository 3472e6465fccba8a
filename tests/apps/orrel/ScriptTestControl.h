// A small control for the script host's tests: a hand-written IDispatch over a few
// properties and methods found by name and described by type information (two methods hand
// values back through their last argument), a headless window that paints its colour and logs
// the mouse and key input it gets, a popup menu, and persistence through the host's
// property-bag, stream and storage mix-ins. It registers itself with ControlFactory as
// "Orrel.ScriptTest" (and "Orrel.ScriptTest.Plain", which has neither persistence, type
// information nor a draw function).
#pragma once

#include "apps/orrel/ScriptControl.h"
#include "host/persist/KvPersistPropertyBagImpl.h"
#include "host/persist/KvPersistStorageImpl.h"
#include "host/persist/KvPersistStreamInitImpl.h"
#include "platform/atl/PropertyMap.h"
#include "platform/win/WindowHandler.h"

#include <atomic>
#include <string>

inline constexpr CLSID CLSID_ScriptTestControl{
    0x6f72b0f0u, 0x5c21u, 0x4e11u, {0x9a, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07}};

class ScriptTestControl final : public IDispatch,
                                public KvPersistPropertyBagImpl<ScriptTestControl>,
                                public KvPersistStreamInitImpl<ScriptTestControl>,
                                public KvPersistStorageImpl<ScriptTestControl>,
                                public WindowHandler {
public:
    enum : DISPID {
        kText = 1,
        kCount = 2,
        kReal = 3,
        kFlag = 4,
        kColor = 5,
        kName = 6,
        kEvents = 7,
        kSelf = 8,
        // How many test controls exist: a script sees the ones it let go released.
        kAlive = 9,
        kAdd = 20,
        kEcho = 21,
        kFail = 22,
        kSum = 23,
        kClearEvents = 24,
        kSame = 25,
        // Range(count, [in] VARIANT* values): fills `values`, when passed by reference,
        // with the array 0 .. count - 1.
        kRange = 26,
        // Square(n, [out] long* square).
        kSquare = 27,
    };
    // The menu's items: red, blue, and one always disabled.
    enum : UINT { kMenuRed = 101, kMenuBlue = 102, kMenuLocked = 103 };
    static constexpr LONG kRed = 0xFF0000;
    static constexpr LONG kBlue = 0x0000FF;
    // The code Fail() reports in its exception record.
    static constexpr HRESULT kFailCode = MakeHResult(0x80041234u);

    BEGIN_PROP_MAP(ScriptTestControl)
    PROP_ENTRY("Text", kText, CLSID_NULL)
    PROP_ENTRY("Count", kCount, CLSID_NULL)
    PROP_ENTRY("Real", kReal, CLSID_NULL)
    PROP_ENTRY("Flag", kFlag, CLSID_NULL)
    PROP_ENTRY("Color", kColor, CLSID_NULL)
    END_PROP_MAP()

    static const CLSID& GetObjectCLSID() { return CLSID_ScriptTestControl; }
    IUnknown* GetUnknown() { return static_cast<IDispatch*>(this); }

    // Registers the test classes with ControlFactory.
    static void Register();
    static ScriptControl Make(int width, int height, bool plain);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override;

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

    struct {
        LONG cx = 0;
        LONG cy = 0;
    } m_sizeExtent;
    bool m_bRequiresSave = false;

private:
    explicit ScriptTestControl(bool plain) : plain_(plain) { ++alive_; }
    ~ScriptTestControl() override;

    HRESULT Get(DISPID id, VARIANT* result);
    HRESULT Put(DISPID id, const VARIANT& value);
    HRESULT Call(DISPID id, DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argError);
    void Log(const std::string& event);
    void ShowMenu(int x, int y);

    static inline std::atomic<int> alive_{0};
    std::atomic<ULONG> refs_{1};
    bool plain_;
    HWND window_ = nullptr;
    CComBSTR text_;
    LONG count_ = 0;
    double real_ = 0.5;
    bool flag_ = false;
    LONG color_ = 0xFFFFFF;
    std::string events_;
};
