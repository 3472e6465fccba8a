// The control base's picture of its view and the data items under a point of it.
#include "host/control/CKvBaseCOM.h"
#include "host/control/KvDataItems.h"
#include "host/control/KvPictureObject.h"
#include "host/draw/KvPicture.h"
#include "host/pool/KvTable.h"
#include "host/view/KvBaseView.h"
#include "platform/win/Window.h"

namespace {

// Fallback picture size, used when there is no window or its client area is empty.
constexpr int kPictureWidth = 400;
constexpr int kPictureHeight = 300;

} // namespace

HRESULT CKvBaseCOM::get_Picture(IDispatch** picture) {
    if (picture == nullptr) {
        return E_POINTER;
    }
    *picture = nullptr;
    // The out pointer was cleared before any work, so every failure path leaves the caller with
    // null.
    return Guarded([&] {
        if (m_view == nullptr) {
            return Fail(E_FAIL, 8418, "?There is no view to take a picture of");
        }
        int width = kPictureWidth;
        int height = kPictureHeight;
        RECT client{};
        // GetClientRect puts the client size in right and bottom.
        if (m_window != nullptr && GetClientRect(m_window, &client) && client.right > 0 &&
            client.bottom > 0) {
            width = client.right;
            height = client.bottom;
        }
        KvBaseView& view = *m_view;
        KvImage image;
        {
            // The control's colours apply only for the render; the view finishes pending work
            // first and is laid out at the picture size inside the render.
            KvViewColors::Scope colors(m_colors);
            view.CompleteWork();
            image = KvPicture::Render(view, width, height, [&](KvWindow&) {
                view.Layout();
                view.DrawView(RECT{0, 0, width, height});
            });
        }
        // Laid out again after the colours scope ends, outside the picture render.
        view.Layout();
        IKvPictureDisp* made = nullptr;
        const HRESULT hr =
            KvPictureObject::Create(std::move(image), m_untrusted, *ControlClsid(), &made);
        *picture = made;
        return hr;
    });
}

HRESULT CKvBaseCOM::put_Picture(IDispatch*) {
    return Fail(CTL_E_SETNOTSUPPORTED, 8419,
                "?The picture is made from the view and cannot be set");
}

HRESULT CKvBaseCOM::ItemsAt(LONG x, LONG y, IDispatch** items) {
    if (items == nullptr) {
        return E_POINTER;
    }
    *items = nullptr;
    return Guarded([&] {
        std::vector<int> rows;
        // Without a view no rows are found and the bound table's name is used; a view's own table
        // name takes precedence.
        std::string table = BoundName(0);
        if (m_view != nullptr) {
            int count = 0;
            m_view->ItemAt(x, y, &count, &rows);
            if (m_view->Table() != nullptr) {
                table = m_view->Table()->Name();
            }
        }
        IKvDataItems* made = nullptr;
        const HRESULT hr = KvDataItems::Create(table, std::move(rows), &made);
        *items = made;
        return hr;
    });
}
