// Drawing a control's view whole, in one pass: the control's picture as hosts ask for it
// (pictures in every format for scripts and `orrel render`, a container's IViewObject::Draw,
// the PNG of IDataObject), as against its window's paint, which draws what is dirty.
#pragma once

#include "platform/com/HResult.h"
#include "platform/win/WinDefs.h"

class CKvBaseCOM;
class KvWindow;

class KvViewPainter {
public:
    // Draws the control's view on `target`'s canvas (a drawing session of the target) at the
    // target's size, without progressive passes. Without a view the target keeps what it
    // has.
    static void Draw(CKvBaseCOM& control, KvWindow& target);
    // Draws the control's picture into `dc` inside `bounds` (the device context's pixels):
    // the control's background, then its view. A control whose view went with its window
    // (its names still bound) makes the view again first. E_INVALIDARG for a device context
    // without a drawing surface or empty bounds, VIEW_E_DRAW when the drawing failed.
    static HRESULT Draw(CKvBaseCOM& control, HDC dc, const RECT& bounds);
};
