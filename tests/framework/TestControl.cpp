/*
 * Gives the test control its parameter table, settings and view. ManufactureView, run inside
 * KvErrorGuard, counts each attempt, throws the exception kind chosen by throwing, checks the
 * bound names, and wraps a KvTestView over the two fields. Property pages fall back to the
 * control's own count when the site's frame fails, and the menu, description and initial parameter
 * hooks record or answer fixed values.
 */
#include "tests/framework/TestControl.h"

#include "framework/KvBVWrapper.h"
#include "framework/KvErrorGuard.h"
#include "framework/SE_Exception.h"
#include "host/text/KvReportException.h"
#include "tests/framework/TestView.h"

#include <stdexcept>

// Each view parameter or slot is paired with a number; the null entry ends the table.
const KvParamMapEntry CTestControl::kParamMap[] = {
    {KvTestView::Param_PointSize, 0x52},
    {KvTestView::Param_Trend, 0x4D},
    {KvTestView::Slot_GlyphSize, 0x3F3},
    {nullptr, 0},
};

CTestControl::CTestControl() : CKvBaseCOMT<CTestControl>(m_hWnd) {
    SetControlSettings(kParamMap, 15, {2, 0, 1, 1}, 185, "?Test control", 186);
}

HRESULT CTestControl::ManufactureView() {
    return KvErrorGuard::Run(*ControlClsid(), *ControlIid(), [&]() -> HRESULT {
        // Counted before the switch, so a throwing attempt is counted too.
        ++manufactures;
        switch (throwing) {
        case Throw::Nothing:
            break;
        case Throw::HostError:
            throw KvError("?No weights in %1%", "NOWT", {"Cars"});
        case Throw::OutOfMemory:
            throw std::bad_alloc();
        case Throw::StdException:
            throw std::runtime_error("the axis broke");
        case Throw::Structured:
            throw SE_Exception(0xC0000005u, "access violation");
        case Throw::Other:
            throw 42;
        }
        // Name 0 is the table and names 1 and 2 its x and y fields; a missing one is reported
        // through the error information with E_INVALIDARG.
        if (BoundNames().size() < 3 || !HasBoundName(1) || !HasBoundName(2)) {
            return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                                 "A table and two fields are needed");
        }
        const KvRef<KvVariable> x = DataPool().FindField(BoundName(0), BoundName(1), 0, false);
        const KvRef<KvVariable> y = DataPool().FindField(BoundName(0), BoundName(2), 0, false);
        // Both fields must come from one table, since the view draws from the first field's table.
        if (!x || !y || x->Table() != y->Table()) {
            return KvReportError(*ControlClsid(), *ControlIid(), E_INVALIDARG,
                                 "A field was not found, or the fields are of different tables");
        }
        SetView(new KvBVWrapper<KvTestView, CTestControl>("Test view", Window(), {x, y}, this, 0));
        return S_OK;
    });
}

// Counts the times the control's own pages would be shown, after the container's frame.
HRESULT CTestControl::ShowPropertyPages() {
    if (SUCCEEDED(ShowSitePropertyFrame())) {
        return S_OK;
    }
    ++pagesShown;
    return S_OK;
}

void CTestControl::DescribeView(std::string& title, std::string& usage) {
    title = "Test of " + BoundName(0);
    usage = "Shows " + BoundName(1) + " against " + BoundName(2);
}

int CTestControl::OnMenuItem(int id) {
    menuItems.push_back(id);
    return 1;
}

bool CTestControl::InitialParameter(const char* name, KvVal& value) {
    if (std::string_view(name) == KvTestView::Param_PointSize) {
        // Point size starts at 1.0; any other parameter returns false and keeps its own default.
        value = KvVal(1.0);
        return true;
    }
    return false;
}
