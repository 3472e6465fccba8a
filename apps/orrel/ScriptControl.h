// What a script holds for one control it created: the control's dispatch face, the window it
// lives in, and optionally the function that draws its picture. A control class hands these
// to the script host through the creator it registers with ControlFactory.
#pragma once

#include "host/draw/KvPicture.h"
#include "platform/com/Dispatch.h"
#include "platform/win/WinDefs.h"

#include <functional>
#include <string>
#include <vector>

struct ScriptControl {
    // The control's IDispatch (one reference held here).
    CComPtr<IDispatch> dispatch;
    // The control's top-level headless window; the script's input goes there and its size
    // is the picture's size.
    HWND window = nullptr;
    // Draws the control's view on a window of any size, for pictures in every format. A
    // control without one is pictured from its window's surface, as PNG only.
    KvPicture::DrawFunction draw;
    // Points the control's view at client (x, y) as a hover does and answers the lines of
    // the detail it then shows (none when nothing lies there, or there is no view).
    std::function<std::vector<std::string>(int x, int y)> indicate;
    // Lets go of the control and its window; run once, when the script ends.
    std::function<void()> close;
};
