// The interfaces of the view faces that every control shares, as C++ declarations: the
// dispatch faces IKvView4 (which also answers for IKvView, IKvView2 and IKvView3), the data
// items collection and the picture object the base hands out, and the menu host a container
// may lend a control for its popup menus. Members of the dispatch faces are reached through
// IDispatch (their ids and types are those of OrrelLib); only the menu host is called
// through its table of entry points.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/typelib/OrrelGuids.h"
#include "platform/win/WinDefs.h"

#include <string>

struct IKvView4 : IDispatch {
    static constexpr const IID& kIid = IID_IKvView4;

protected:
    ~IKvView4() = default;
};

struct IKvDataItems : IDispatch {
    static constexpr const IID& kIid = IID_IKvDataItems;

protected:
    ~IKvDataItems() = default;
};

// {6A1F3C52-9D0E-4B7A-8E21-5C4B7D9A0F31}
inline constexpr IID IID_IKvPictureDisp{
    0x6A1F3C52u, 0x9D0Eu, 0x4B7Au, {0x8Eu, 0x21u, 0x5Cu, 0x4Bu, 0x7Du, 0x9Au, 0x0Fu, 0x31u}};

// The picture a control's Picture property answers: the view's image at the time it was
// asked for. Scripts reach Width, Height and SaveAsPng(path) by name.
struct IKvPictureDisp : IDispatch {
    static constexpr const IID& kIid = IID_IKvPictureDisp;

    virtual HRESULT get_Width(LONG* width) = 0;
    virtual HRESULT get_Height(LONG* height) = 0;
    // Writes the image as a PNG file; an existing file is only replaced by a complete one.
    virtual HRESULT SaveAsPng(BSTR path) = 0;

protected:
    ~IKvPictureDisp() = default;
};

// {2E8B5D14-7F3A-4C61-B0D9-81A6E4C2F7B5}
inline constexpr IID IID_IKvMenuHost{
    0x2E8B5D14u, 0x7F3Au, 0x4C61u, {0xB0u, 0xD9u, 0x81u, 0xA6u, 0xE4u, 0xC2u, 0xF7u, 0xB5u}};

// The menu host a container lends a control (CKvBaseCOM::SetMenuHost): it may take over the
// view's default menu, show its own popup menu and handle chosen items.
struct IKvMenuHost : IUnknown {
    static constexpr const IID& kIid = IID_IKvMenuHost;

    // The view's window (null: the view is going away).
    virtual HRESULT AttachWindow(HWND window) = 0;
    // Offers the view's default menu; a success means the host keeps and destroys it.
    virtual HRESULT OfferMenu(HMENU menu) = 0;
    // The menu to show at a right click (the host keeps owning it).
    virtual HRESULT GetPopupMenu(HMENU* menu) = 0;
    // Whether the host takes over the popup menu at (x, y): VARIANT_TRUE to show its own.
    virtual HRESULT QueryPopup(LONG x, LONG y, VARIANT_BOOL* wants) = 0;
    // Shows the popup menu at (x, y).
    virtual HRESULT TrackPopup(LONG x, LONG y) = 0;
    // Offers a chosen item; VARIANT_TRUE in *handled when the host ran it.
    virtual HRESULT MenuCommand(LONG id, VARIANT_BOOL* handled) = 0;

protected:
    ~IKvMenuHost() = default;
};
