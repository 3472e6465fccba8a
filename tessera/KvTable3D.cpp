/*
 * The three-dimensional Tessera: each form is both the flat KvTable<X, Y> and a KvTesseraScene
 * whose model is that same view. Layout hands the scene the whole window, DrawAxes lets the scene
 * draw everything, and DrawData is empty. Picks name cells through PickCell rather than cases, and
 * marks go through markCells. A drag is routed by the mouse binding chosen when it starts, either
 * to scene motion (Drag3D) or to the view's own gestures; keys and timers go to the scene first
 * and then to the view.
 */
#include "tessera/KvTable3D.h"

#include "host/pool/KvTable.h"

namespace {} // namespace

// Base classes are built in declaration order, KvTable<X, Y> first, so the view part already
// exists when KvTesseraScene is handed it.
template <typename X, typename Y>
tessera::KvTable3D<X, Y>::KvTable3D(KvCharStar title, HWND window,
                                    const std::vector<KvRef<KvVariable>>& fields, int flag)
    : KvTable<X, Y>(title, window, fields, flag),
      KvTesseraScene(static_cast<KvTesseraView&>(*this)) {
    // Blocks read best in three dimensions.
    this->StartWithMethod(KvTesseraView::BlockPlot);
}

template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::Layout() {
    // The base Layout runs first so the flat grid's pixels are computed; the plot rectangle is
    // then widened to the whole window for the scene.
    KvTesseraView::Layout();
    this->plotLeft = 0;
    this->plotTop = 0;
    this->plotRight = this->Width();
    this->plotBottom = this->Height();
}

template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::DrawAxes() {
    DrawOnto(*this);
}

// Empty because the scene draws the data in DrawAxes.
template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::DrawData(const RECT&) {}

template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::DrawIndication() {
    // Calls KvBaseView's indication directly, passing over KvTesseraView's.
    KvBaseView::DrawIndication();
}

// The selected cases stand in the scene itself.
template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::HighChanged(const KvTableList& tables) {
    KvTesseraView::HighChanged(tables);
    // Selected cases appear inside the scene, so the whole window is exposed again rather than
    // single cells.
    this->ExposeAll(false);
}

template <typename X, typename Y>
int tessera::KvTable3D<X, Y>::ItemAt(int, int, int* count, std::vector<int>* rows) {
    // No case is ever returned: the count is zero, the row list is emptied and the result is -1.
    if (count != nullptr) {
        *count = 0;
    }
    if (rows != nullptr) {
        rows->clear();
    }
    return -1;
}

template <typename X, typename Y>
bool tessera::KvTable3D<X, Y>::Indicate(int x, int y) {
    int column = -1;
    int row = -1;
    // When no cell lies under the point the detail is left as it was.
    if (!PickCell(x, y, column, row)) {
        return false;
    }
    this->SetDetail(this->CellDetail(column, row));
    return true;
}

template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::MarkAt(int x, int y, std::span<unsigned char> inside) {
    int column = -1;
    int row = -1;
    if (PickCell(x, y, column, row)) {
        // A scratch grid with one flag per cell, laid out column by column: column 2, row 1 of a
        // 4-row grid is index 2 * 4 + 1 = 9.
        std::vector<unsigned char> cells(static_cast<std::size_t>(this->Columns()) *
                                         static_cast<std::size_t>(this->Rows()));
        cells[static_cast<std::size_t>(column) * static_cast<std::size_t>(this->Rows()) +
              static_cast<std::size_t>(row)] = 1;
        this->markCells(cells, inside);
    }
}

template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::MarkInSelector(const KvSelector& selector,
                                              std::span<unsigned char> inside) {
    this->markCells(CellsInArea(selector), inside);
}

template <typename X, typename Y>
int tessera::KvTable3D<X, Y>::ItemInSelector(::KvTable&, int row, int state,
                                             const KvSelector& selector) {
    // Unshown rows (state 0) and rows outside the table are never inside.
    if (state == 0 || row < 0 || row >= this->Table()->Length()) {
        return 0;
    }
    // Each call marks a whole table-sized array for the selector and then reads one row, so a
    // table of 1,000 rows costs a 1,000-byte pass per row asked about.
    std::vector<unsigned char> inside(static_cast<std::size_t>(this->Table()->Length()));
    MarkInSelector(selector, inside);
    return inside[static_cast<std::size_t>(row)];
}

// A drag does what the mouse bindings say for the keys held: turning, zooming or panning
// the scene here; selecting (and clicking) through the view's own gestures; indicating as
// the pointer moves.
template <typename X, typename Y>
bool tessera::KvTable3D<X, Y>::DoMouse(int flags, int event) {
    const int x = this->MouseX();
    const int y = this->MouseY();
    // A cancelled press ends any scene drag still running (end flag set) and clears it.
    if ((flags & KvBaseView::MouseStart) != 0 && event == KvBaseView::MouseCancel) {
        if (moving3D_) {
            Drag3D(x, y, false, true, function_);
            moving3D_ = false;
        }
        return true;
    }
    if ((flags & KvBaseView::MouseStart) != 0) {
        // Control wins over shift; with neither held the plain left-button binding applies.
        const int key = this->ControlDown() ? Kv3DBase::LeftControl
                        : this->ShiftDown() ? Kv3DBase::LeftShift
                                            : Kv3DBase::LeftButton;
        function_ = MouseBinding(key);
        if (function_ == Kv3DBase::MouseSelect || function_ == Kv3DBase::MousePopup) {
            // Returning false leaves selection and the popup to the view's own gestures.
            return false;
        }
        // When the scene does not take the drag but some binding applies, the press indicates once
        // at the pointer.
        moving3D_ = Drag3D(x, y, true, false, function_);
        if (!moving3D_ && function_ != Kv3DBase::MouseNone) {
            Indicate(x, y);
        }
        return true;
    }
    if (moving3D_) {
        // Later events carry the drag on; the event flagged MouseEnd finishes it and clears
        // moving3D_.
        Drag3D(x, y, false, (flags & KvBaseView::MouseEnd) != 0, function_);
        moving3D_ = (flags & KvBaseView::MouseEnd) == 0;
    } else if (function_ == Kv3DBase::MouseIndicate ||
               function_ == Kv3DBase::MouseIndicateContinuous) {
        // Without a drag, the indicating bindings follow the pointer.
        this->IndicateAt(x, y);
    }
    return true;
}

template <typename X, typename Y>
bool tessera::KvTable3D<X, Y>::DoKey(int kind) {
    // On a key press the scene's keys come first; any other key or kind goes to the view.
    if (kind == KvBaseView::KeyDown && Do3DKey(this->LastKey())) {
        return true;
    }
    return KvTesseraView::DoKey(kind);
}

template <typename X, typename Y>
void tessera::KvTable3D<X, Y>::OnTimer(UINT_PTR id) {
    // The scene gets first claim on a timer; only ids it does not take reach the view.
    if (!On3DTimer(id)) {
        KvTesseraView::OnTimer(id);
    }
}

template class tessera::KvTable3D<int, int>;
template class tessera::KvTable3D<int, double>;
template class tessera::KvTable3D<int, KvCharStar>;
template class tessera::KvTable3D<int, KvDate>;
template class tessera::KvTable3D<KvCharStar, int>;
template class tessera::KvTable3D<KvCharStar, double>;
template class tessera::KvTable3D<KvCharStar, KvCharStar>;
template class tessera::KvTable3D<KvCharStar, KvDate>;
template class tessera::KvTable3D<KvDate, int>;
template class tessera::KvTable3D<KvDate, double>;
template class tessera::KvTable3D<KvDate, KvCharStar>;
template class tessera::KvTable3D<KvDate, KvDate>;
