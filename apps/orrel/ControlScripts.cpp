/*
 * Makes the script-facing handle for three control classes from one template. makeControl creates
 * the COM object, sets its extent, opens its control window, and fills a ScriptControl with the
 * dispatch interface, the window and three closures. All three closures share one Held through a
 * shared_ptr. close destroys the window and drops the control, and the draw and indicate closures
 * check for a dropped control, so after close they draw nothing and indicate no names.
 * RegisterControls registers the creators under the version-independent ProgIDs.
 */
#include "apps/orrel/ControlScripts.h"

#include "apps/orrel/ControlFactory.h"
#include "framework/KvViewPainter.h"
#include "host/draw/KvViewColors.h"
#include "host/view/KvBaseView.h"
#include "platform/atl/CComObject.h"
#include "platform/typelib/OrrelGuids.h"
#include "scatter/CScatter.h"
#include "tessera/CTable.h"
#include "timetable/CKvTimeTable.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// What the script's handles share: the control, which owns the window it lives in.
template <class C>
struct Held {
    // The handle's only reference to the control here; close resets it to null.
    CComPtr<C> control;
};

template <class C>
ScriptControl makeControl(const std::string& what, int width, int height) {
    auto held = std::make_shared<Held<C>>();
    CComObject<C>* made = nullptr;
    if (FAILED(CComObject<C>::CreateInstance(&made))) {
        throw std::runtime_error("the " + what + " could not be made");
    }
    // The CComPtr takes its own reference to the new object.
    held->control = made;
    // The extent is set before the window is made, from the requested client size.
    held->control->m_sizeExtent = {static_cast<ULONG>(width), static_cast<ULONG>(height)};
    const HWND window = held->control->CreateControlWindow(nullptr, RECT{0, 0, width, height});
    if (window == nullptr) {
        throw std::runtime_error("the " + what + " got no window");
    }
    ScriptControl control;
    control.dispatch = held->control->ControlDispatch();
    control.window = window;
    // Each closure holds a copy of the shared_ptr, so Held lives as long as any closure does.
    control.draw = [held](KvWindow& target) {
        if (held->control) {
            KvViewPainter::Draw(*held->control, target);
        }
    };
    control.indicate = [held](int x, int y) {
        KvBaseView* view = held->control ? held->control->View() : nullptr;
        if (view == nullptr) {
            return std::vector<std::string>{};
        }
        // The control's colors are in effect while pending view work completes and the point is
        // hit-tested.
        KvViewColors::Scope colors(held->control->Colors());
        view->CompleteWork();
        return view->IndicateAt(x, y);
    };
    control.close = [held] {
        if (held->control) {
            held->control->DestroyControlWindow();
        }
        held->control = nullptr;
    };
    return control;
}

} // namespace

ScriptControl MakeScatterPlot(int width, int height) {
    return makeControl<CScatter>("scatter plot", width, height);
}

ScriptControl MakeTimeTable(int width, int height) {
    return makeControl<CKvTimeTable>("time table", width, height);
}

ScriptControl MakeTessera(int width, int height) {
    return makeControl<CTable>("Tessera", width, height);
}

void RegisterControls() {
    ControlFactory::Instance().Register(kProgIdScatterPlotCurrent, MakeScatterPlot);
    ControlFactory::Instance().Register(kProgIdTimeTableCurrent, MakeTimeTable);
    ControlFactory::Instance().Register(kProgIdTesseraCurrent, MakeTessera);
}
