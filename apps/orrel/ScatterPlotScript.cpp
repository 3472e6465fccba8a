/*
 * Makes a scatter plot control in a window of its own and wraps it as a ScriptControl. The control
 * lives in a shared Held that both the draw and close functions capture, so the functions stay
 * callable after close has released the control. Once closed, draw does nothing.
 */
#include "apps/orrel/ScatterPlotScript.h"

#include "apps/orrel/ControlFactory.h"
#include "framework/KvViewPainter.h"
#include "platform/atl/CComObject.h"
#include "platform/typelib/OrrelGuids.h"
#include "scatter/CScatter.h"

#include <memory>
#include <stdexcept>

namespace {

// What the script's handles share: the control, which owns the window it lives in.
struct Held {
    CComPtr<CScatter> control;
};

} // namespace

ScriptControl MakeScatterPlot(int width, int height) {
    auto held = std::make_shared<Held>();
    CComObject<CScatter>* made = nullptr;
    // A failed creation throws before any window exists, leaving nothing to close.
    if (FAILED(CComObject<CScatter>::CreateInstance(&made))) {
        throw std::runtime_error("the scatter plot could not be made");
    }
    held->control = made;
    // The extent is set in the requested pixels before the window is made.
    held->control->m_sizeExtent = {static_cast<ULONG>(width), static_cast<ULONG>(height)};
    const HWND window = held->control->CreateControlWindow(nullptr, RECT{0, 0, width, height});
    if (window == nullptr) {
        throw std::runtime_error("the scatter plot got no window");
    }
    ScriptControl control;
    control.dispatch = held->control->ControlDispatch();
    control.window = window;
    control.draw = [held](KvWindow& target) {
        if (held->control) {
            KvViewPainter::Draw(*held->control, target);
        }
    };
    // Destroys the window and drops the control's reference; a second call finds it null and only
    // clears it again.
    control.close = [held] {
        if (held->control) {
            held->control->DestroyControlWindow();
        }
        held->control = nullptr;
    };
    return control;
}

void RegisterScatterPlot() {
    ControlFactory::Instance().Register(kProgIdScatterPlotCurrent, MakeScatterPlot);
}
