#include "apps/orrel/ScatterPlotScript.h"

#include "apps/orrel/ControlFactory.h"
#include "framework/KvControlWindow.h"
#include "host/KvBaseView.h"
#include "host/KvViewColors.h"
#include "platform/atl/CComObject.h"
#include "platform/typelib/OrrelGuids.h"
#include "scatter/CScatter.h"

#include <memory>
#include <stdexcept>

namespace {

// What the script's handles share: the control and the window it lives in.
struct Held {
    CComPtr<CScatter> control;
    std::unique_ptr<KvControlWindow> window;
};

// Draws the control's view whole on `target`'s canvas at its size; without a view the
// picture keeps its background.
void DrawView(CScatter& control, KvWindow& target) {
    KvBaseView* view = control.View();
    KvCanvas* canvas = target.Canvas();
    if (view == nullptr || canvas == nullptr) {
        return;
    }
    const int width = target.Width();
    const int height = target.Height();
    const bool progressive = view->IsProgressive();
    KvViewColors::Scope colors(control.Colors());
    view->SetProgressive(false);
    view->BeginDraw(*canvas);
    struct Restore {
        KvBaseView& view;
        bool progressive;
        ~Restore() {
            view.EndDraw();
            view.SetProgressive(progressive);
            view.Layout();
        }
    } restore{*view, progressive};
    view->Layout();
    view->DrawView(RECT{0, 0, width, height});
}

} // namespace

ScriptControl MakeScatterPlot(int width, int height) {
    auto held = std::make_shared<Held>();
    CComObject<CScatter>* made = nullptr;
    if (FAILED(CComObject<CScatter>::CreateInstance(&made))) {
        throw std::runtime_error("the scatter plot could not be made");
    }
    held->control = made;
    held->control->m_sizeExtent = {static_cast<ULONG>(width), static_cast<ULONG>(height)};
    held->window = std::make_unique<KvControlWindow>(*held->control);
    const HWND window = held->window->Create(nullptr, RECT{0, 0, width, height});
    if (window == nullptr) {
        throw std::runtime_error("the scatter plot got no window");
    }
    ScriptControl control;
    control.dispatch = held->control->ControlDispatch();
    control.window = window;
    control.draw = [held](KvWindow& target) {
        if (held->control) {
            DrawView(*held->control, target);
        }
    };
    control.close = [held] {
        if (held->window) {
            held->window->Destroy();
        }
        held->control = nullptr;
        held->window.reset();
    };
    return control;
}

void RegisterScatterPlot() {
    ControlFactory::Instance().Register(kProgIdScatterPlotCurrent, MakeScatterPlot);
}
