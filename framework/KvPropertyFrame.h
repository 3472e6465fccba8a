// Showing a control's property pages: the container's own frame when its site offers one,
// else a property frame of ours over the control's window, listing the control's pages
// (ISpecifyPropertyPages) in the container's ambient locale.
#pragma once

#include "platform/com/OleControl.h"
#include "platform/win/WinDefs.h"

#include <string_view>

class KvPropertyFrame {
public:
    // `control` is the control's IUnknown; `site` its client site, or null when it has none;
    // `owner` the window the frame is shown over; `caption` the control's name.
    static HRESULT Show(IUnknown* control, IOleClientSite* site, HWND owner,
                        std::string_view caption);

    // The container's ambient locale (DISPID_AMBIENT_LOCALEID through the site's IDispatch),
    // or the user's default locale when the site has none.
    static LCID AmbientLocale(IOleClientSite* site);

    // The locale a frame uses when the container tells none.
    static constexpr LCID kUserDefaultLocale = 0x0400;
};
