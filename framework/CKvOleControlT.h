// CKvOleControlT<T>: what every control of the module gives the template library's control
// base (CComControl): its window, made with KvControlWindow as a child of the container's
// window (or top-level for a host of its own), its picture drawn whole into a device context
// by KvViewPainter, and the property frame that the properties verb and the control's
// ShowPropertyPages open: the container's when it has one, else ours over the control's pages.
//
// T derives from it after CKvBaseCOMT<T>: bases go in reverse order, so the window, whose
// messages reach the control base, goes while the control base is still there. T's
// PropertyChanged calls PictureChanged, so containers hear that the picture changed.
#pragma once

#include "framework/KvControlWindow.h"
#include "framework/KvPropertyFrame.h"
#include "framework/KvViewPainter.h"
#include "platform/atl/CComControl.h"

#include <memory>

template <class T>
class CKvOleControlT : public CComControl<T> {
public:
    // T::kNaturalExtent is the control's first size, in pixels.
    CKvOleControlT() : CComControl<T>(T::kNaturalExtent) {}
    ~CKvOleControlT() override = default;

    HWND CreateControlWindow(HWND parent, const RECT& position) override {
        DestroyControlWindow();
        window_ = std::make_unique<KvControlWindow>(static_cast<T&>(*this), this);
        return window_->Create(parent, position);
    }
    // Destroys the control's window if it has one.
    void DestroyControlWindow() {
        if (window_) {
            window_->Destroy();
        }
        this->m_hWnd = nullptr;
    }
    HRESULT DrawControl(HDC dc, const RECT& bounds) override {
        return KvViewPainter::Draw(static_cast<T&>(*this), dc, bounds);
    }
    HRESULT ShowControlProperties() override { return static_cast<T&>(*this).ShowPropertyPages(); }
    // The container's property frame when its site offers one, else a frame of ours over the
    // control's window with the control's pages, titled with the control's text.
    HRESULT ShowPropertyFrame() {
        T& control = static_cast<T&>(*this);
        return KvPropertyFrame::Show(control.GetUnknown(), this->m_spClientSite, this->m_hWnd,
                                     control.ControlText());
    }
    // The picture changed: the window repaints, or the view sink is told; the data sinks
    // get the new picture.
    void PictureChanged() {
        this->FireViewChange();
        this->SendOnDataChange();
    }

private:
    std::unique_ptr<KvControlWindow> window_;
};
