// The picture object a control's Picture property answers: a copy of the view's image,
// which a host or script saves as a PNG file (SaveAsPng) or measures (Width, Height).
// Made for an untrusted caller, it saves only inside the host's data folder (KvDataFolder).
#pragma once

#include "host/control/KvViewInterfaces.h"
#include "host/draw/KvImage.h"
#include "platform/com/Guid.h"

#include <atomic>

class KvPictureObject final : public IKvPictureDisp {
public:
    // A new picture (one reference) of `image`. `restricted`: paths are names inside the
    // data folder. `clsid` names the control in error information.
    static HRESULT Create(KvImage image, bool restricted, const CLSID& clsid,
                          IKvPictureDisp** out) noexcept;

    const KvImage& Image() const noexcept { return image_; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    HRESULT GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID lcid,
                          DISPID* ids) override;
    HRESULT Invoke(DISPID id, REFIID reserved, LCID lcid, WORD flags, DISPPARAMS* params,
                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

    HRESULT get_Width(LONG* width) override;
    HRESULT get_Height(LONG* height) override;
    HRESULT SaveAsPng(BSTR path) override;

    // Writes `image` to `path` as PNG through a temporary file beside it, so an existing file
    // is only replaced by a complete picture. Throws KvError ("Pict") on failure.
    static void WritePng(const KvImage& image, const std::string& path);

private:
    KvPictureObject(KvImage image, bool restricted, const CLSID& clsid);
    ~KvPictureObject() = default;

    std::atomic<ULONG> refs_{1};
    KvImage image_;
    bool restricted_;
    CLSID clsid_;
};
