// KvBVWrapper<View, Control>: what every manufactured view really is. It derives from the
// typed view and ties it back to its control: the container's menu host (the six
// operations of IKvMenuHost), the control's own menu items 1801 ... 1849 (posted to the
// control window as WM_USER), the property-page item on every menu, and parameter and slot
// changes made in the view reported to the control (its properties changed) and published
// to open property pages.
#pragma once

#include "host/control/KvViewInterfaces.h"
#include "host/pool/KvRef.h"
#include "host/pool/KvSession.h"
#include "host/pool/KvTransaction.h"
#include "host/pool/KvVariable.h"
#include "host/view/KvBaseView.h"
#include "host/view/KvDialogImpl.h"
#include "host/view/KvMenu.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"

#include <algorithm>
#include <memory>
#include <vector>

template <class View, class Control>
class KvBVWrapper : public View {
public:
    // The first and last ids of the control's own menu items.
    static constexpr int kFirstControlItem = 1801;
    static constexpr int kLastControlItem = 1849;

    // Makes View(title, window, fields, flag) and offers its default menu to the control's
    // menu host, which owns the menu when it accepts it.
    KvBVWrapper(KvCharStar title, HWND controlWindow,
                const std::vector<KvRef<KvVariable>>& boundFields, Control* owner, int flag)
        : View(title, controlWindow, boundFields, flag), control(owner), window(controlWindow) {
        if (this->ParameterCount() == 0) {
            this->DeclareParameters();
        }
        if (IKvMenuHost* host = control->MenuHost()) {
            host->AttachWindow(this->WindowHandle());
            if (std::unique_ptr<KvMenu> menu = this->MakeDefaultMenu()) {
                if (SUCCEEDED(host->OfferMenu(menu->Handle()))) {
                    menu->Detach();
                }
            }
        }
    }

    ~KvBVWrapper() override {
        if (IKvMenuHost* host = control->MenuHost()) {
            host->AttachWindow(nullptr);
        }
    }

    bool DoMenuItem(int id) override {
        if (IKvMenuHost* host = control->MenuHost()) {
            VARIANT_BOOL handled = VARIANT_FALSE;
            if (SUCCEEDED(host->MenuCommand(id, &handled)) && handled == VARIANT_TRUE) {
                return true;
            }
        }
        if (id >= kFirstControlItem && id <= kLastControlItem) {
            // The control runs its own items on its window's message loop.
            PostMessage(window, WM_USER, static_cast<WPARAM>(id), 0);
            return true;
        }
        if (id == KvBaseView::CmdProperties) {
            return SUCCEEDED(control->ShowPropertyPages());
        }
        return View::DoMenuItem(id);
    }

    bool DoMenu(int x, int y) override {
        IKvMenuHost* host = control->MenuHost();
        if (host == nullptr) {
            return View::DoMenu(x, y);
        }
        VARIANT_BOOL wants = VARIANT_FALSE;
        if (FAILED(host->QueryPopup(x, y, &wants))) {
            return View::DoMenu(x, y);
        }
        if (wants != VARIANT_TRUE) {
            return false;
        }
        HMENU handle = nullptr;
        if (FAILED(host->GetPopupMenu(&handle))) {
            return false;
        }
        KvMenu menu(handle, false);
        this->UpdateMenu(menu);
        host->TrackPopup(x, y);
        return true;
    }

    // The view's own items, then the property-page item (once).
    void BuildMenu(KvMenu& menu, bool full) override {
        View::BuildMenu(menu, full);
        const std::vector<int> ids = menu.Ids();
        if (std::find(ids.begin(), ids.end(), KvBaseView::CmdProperties) == ids.end()) {
            static constexpr KvMenuRecord kPropertiesItem{KvBaseView::CmdProperties,
                                                          KvBaseView::CmdProperties, 0, 0};
            KvBaseView::MenuAdd(menu, &kPropertiesItem, 1);
        }
    }

    // The control hears of every parameter change; open property pages hear of them except
    // of changes made inside an unnamed transaction (a page's own edits, a replay).
    void ParamsChanged(KvSet<const char*>& names, int flag) override {
        View::ParamsChanged(names, flag);
        control->ViewParametersChanged(*this, names);
        KvSession* session = KvSession::Default();
        if (session != nullptr && session->InTransaction()) {
            KvTransaction current(nullptr);
            if (current.Name() == nullptr) {
                return;
            }
        }
        KvDialogImpl::PPgChangePublisher().Changed(KvDialogImpl::kParamsChanged, 0,
                                                   control->ControlDispatch());
    }

    Control* const control; // the owning control (not owned)
    const HWND window;      // the control's window (not owned)

protected:
    void SlotChanged(int slot) override {
        View::SlotChanged(slot);
        control->ViewSlotChanged(*this, this->SlotName(slot));
    }
};
