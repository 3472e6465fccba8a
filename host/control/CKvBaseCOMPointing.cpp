// The control base's pointing and selecting: hover and continuous pointing, the operations
// and the selector shape of selection gestures, and the selection commands on the table.
#include "host/control/CKvBaseCOM.h"
#include "host/control/CKvBaseCOMDetail.h"
#include "host/pool/KvModifyTable.h"
#include "host/pool/KvTransaction.h"
#include "host/view/KvBaseView.h"
#include "host/view/KvSelector.h"

#include <atomic>

using namespace kv_base_com_detail;

namespace {

// Whether the property-page buttons that remove data are shown; one setting per process.
std::atomic<bool> gTableDeleteUI{true};

// Shared message for both selection operation setters; %1% is the refused value.
constexpr std::string_view kSelectionMode = "?A selection mode is 0 to 4, not %1%";

// Accepts the whole KvModifyTable range from Replace to Intersect inclusive.
bool isSelectionOp(LONG op) {
    return op >= KvModifyTable::Replace && op <= KvModifyTable::Intersect;
}

bool isSelectorShape(LONG shape) {
    return shape >= KvSelector::Rectangle && shape <= KvSelector::CircleBrush;
}

} // namespace

// The getter reports the kept flag, not a value read from the view.
HRESULT CKvBaseCOM::get_ContinuousIndicate(VARIANT_BOOL* on) {
    return giveBool(m_continuousIndicate, on);
}

HRESULT CKvBaseCOM::put_ContinuousIndicate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::continuousIndicate, m_continuousIndicate, on, 112);
}

HRESULT CKvBaseCOM::get_HoverIndicate(VARIANT_BOOL* on) {
    return giveBool(m_hoverIndicate, on);
}

HRESULT CKvBaseCOM::put_HoverIndicate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::hoverIndicate, m_hoverIndicate, on, 307);
}

HRESULT CKvBaseCOM::get_HoverLocate(VARIANT_BOOL* on) {
    return giveBool(m_hoverLocate, on);
}

HRESULT CKvBaseCOM::put_HoverLocate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::hoverLocate, m_hoverLocate, on, 308);
}

HRESULT CKvBaseCOM::get_ContinuousLocate(VARIANT_BOOL* on) {
    return giveBool(m_continuousLocate, on);
}

HRESULT CKvBaseCOM::put_ContinuousLocate(VARIANT_BOOL on) {
    return setViewFlag(&KvBaseView::continuousLocate, m_continuousLocate, on, 309);
}

// Reads the view's live value when there is a view, else the one kept for the next view.
HRESULT CKvBaseCOM::get_SelOpPrimary(LONG* op) {
    if (op == nullptr) {
        return E_POINTER;
    }
    *op = m_view != nullptr ? m_view->selOpPrimary : m_selOpPrimary;
    return S_OK;
}

// A refused operation changes neither the kept nor the view value; an accepted one goes to both,
// so applyKept replays it on a later view.
HRESULT CKvBaseCOM::put_SelOpPrimary(LONG op) {
    if (!isSelectionOp(op)) {
        return Fail(E_INVALIDARG, 8406, kSelectionMode, {KvVal(op)});
    }
    m_selOpPrimary = op;
    if (m_view != nullptr) {
        m_view->selOpPrimary = op;
    }
    // Raised even when the value did not change.
    PropertyChanged(255);
    return S_OK;
}

HRESULT CKvBaseCOM::get_SelOpSecondary(LONG* op) {
    if (op == nullptr) {
        return E_POINTER;
    }
    *op = m_view != nullptr ? m_view->selOpSecondary : m_selOpSecondary;
    return S_OK;
}

HRESULT CKvBaseCOM::put_SelOpSecondary(LONG op) {
    if (!isSelectionOp(op)) {
        return Fail(E_INVALIDARG, 8406, kSelectionMode, {KvVal(op)});
    }
    m_selOpSecondary = op;
    if (m_view != nullptr) {
        m_view->selOpSecondary = op;
    }
    PropertyChanged(256);
    return S_OK;
}

HRESULT CKvBaseCOM::get_SelectorShape(LONG* shape) {
    if (shape == nullptr) {
        return E_POINTER;
    }
    *shape = m_view != nullptr ? m_view->selectorShape : m_selectorShape;
    return S_OK;
}

// Same pattern as the selection operations: range check, then the kept value, then the view if one
// exists.
HRESULT CKvBaseCOM::put_SelectorShape(LONG shape) {
    if (!isSelectorShape(shape)) {
        return Fail(E_INVALIDARG, 8407, "?A selector shape is 0 to 4, not %1%", {KvVal(shape)});
    }
    m_selectorShape = shape;
    if (m_view != nullptr) {
        m_view->selectorShape = shape;
    }
    PropertyChanged(257);
    return S_OK;
}

// The view's table is preferred, else the bound table; with neither the call fails before any
// transaction is made.
HRESULT CKvBaseCOM::runOnTable(const char* name, int command) {
    return Guarded([&] {
        KvTable* table = m_view != nullptr ? m_view->Table() : boundTable();
        if (table == nullptr) {
            return Fail(E_FAIL, 8408, "?The control shows no table");
        }
        // Each command runs inside a KvTransaction named by the caller, created before the table
        // is modified.
        KvTransaction transaction(name);
        KvModifyTable modify(*table);
        switch (command) {
        case KvBaseView::CmdSelectAll:
            modify.SelectAll();
            break;
        case KvBaseView::CmdSelectNone:
            modify.SelectNone();
            break;
        case KvBaseView::CmdDeleteUnselected:
            modify.DeleteUnselected();
            break;
        case KvBaseView::CmdRestoreDeleted:
            modify.RestoreDeleted();
            break;
        // CmdToggleSelection and any command number not listed above toggle the selection.
        default:
            modify.ToggleAll();
            break;
        }
        return S_OK;
    });
}

HRESULT CKvBaseCOM::SelectAll() {
    return runOnTable("Select All", KvBaseView::CmdSelectAll);
}

HRESULT CKvBaseCOM::SelectNone() {
    return runOnTable("Select None", KvBaseView::CmdSelectNone);
}

HRESULT CKvBaseCOM::DeleteUnselected() {
    return runOnTable("Delete Unselected", KvBaseView::CmdDeleteUnselected);
}

HRESULT CKvBaseCOM::RestoreDeleted() {
    return runOnTable("Restore Deleted", KvBaseView::CmdRestoreDeleted);
}

HRESULT CKvBaseCOM::ToggleSelected() {
    return runOnTable("Toggle Selection", KvBaseView::CmdToggleSelection);
}

HRESULT CKvBaseCOM::get_TableDeleteUI(VARIANT_BOOL* on) {
    return giveBool(gTableDeleteUI.load(), on);
}

// Only VARIANT_FALSE turns the buttons off; any other value turns them on, for every control in
// the process.
HRESULT CKvBaseCOM::put_TableDeleteUI(VARIANT_BOOL on) {
    gTableDeleteUI.store(on != VARIANT_FALSE);
    PropertyChanged(316);
    return S_OK;
}
