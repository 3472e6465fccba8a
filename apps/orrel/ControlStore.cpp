#include "apps/orrel/ControlStore.h"

#include "apps/orrel/ControlDriver.h"
#include "apps/orrel/JsError.h"
#include "host/files/KvAtomicFile.h"
#include "host/persist/KvCompoundStorage.h"
#include "host/persist/KvFileStream.h"
#include "host/persist/KvPropertyBag.h"
#include "host/text/KvLowerExtension.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/MemoryStream.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <string_view>

namespace {

// Asks the control's dispatch for interface I. A failure, or success with a null pointer, throws
// E_NOINTERFACE with a message naming the form, such as "as a stream".
template <class I>
CComPtr<I> Face(const ScriptControl& control, const std::string& name, const char* form) {
    CComPtr<I> face;
    const HRESULT hr = control.dispatch->QueryInterface(I::kIid, reinterpret_cast<void**>(&face));
    if (FAILED(hr) || !face) {
        throw JsError(name + " cannot be saved as " + form, E_NOINTERFACE);
    }
    return face;
}

// A failed HRESULT becomes a JsError built by JsError::FromHResult; a success passes silently.
void Check(HRESULT hr, const std::string& what) {
    if (FAILED(hr)) {
        throw JsError::FromHResult(hr, what);
    }
}

// Writes `bytes` to `path` through a file beside it, so a failure leaves the old file.
void WriteWhole(const std::string& path, const std::vector<BYTE>& bytes) {
    // Nothing reaches `path` until Commit, and an error from Commit is thrown as STG_E_WRITEFAULT
    // with the system's message.
    KvAtomicFile file(path);
    file.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (const std::error_code error = file.Commit()) {
        throw JsError("cannot write " + path + ": " + error.message(), STG_E_WRITEFAULT);
    }
}

// What the window shows now, pixel by pixel.
KvImage WindowImage(HWND window) {
    // The image has the client area's size. Its pixels are stored row by row from the top, so a 3
    // by 2 window gives six pixels in the order (0,0), (1,0), (2,0), (0,1), (1,1), (2,1).
    RECT client{};
    GetClientRect(window, &client);
    KvImage image{client.right - client.left, client.bottom - client.top, {}};
    // A negative width or height reserves nothing, and the loops below then add no pixels.
    image.pixels.reserve(static_cast<std::size_t>(std::max(image.width, 0)) *
                         static_cast<std::size_t>(std::max(image.height, 0)));
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            image.pixels.push_back(HeadlessBackend::Default().Pixel(window, x, y));
        }
    }
    return image;
}

} // namespace

ControlStore::Form ControlStore::FormOf(const std::string& path) {
    // Before the extension: with a NUL, the extension read is not that of the file opened.
    KvInputFile::CheckPath(path, "control's file");
    // The extension is lowered, so "chart.BAG" is read as a bag and "chart.Stream" as a stream.
    const std::string extension = KvLowerExtension(path);
    if (extension == ".bag") {
        return Form::Bag;
    }
    if (extension == ".stream") {
        return Form::Stream;
    }
    if (extension == ".stg") {
        return Form::Storage;
    }
    throw JsError(JsError::Kind::Type,
                  "'" + path + "': a control is saved as .bag, .stream or .stg");
}

void ControlStore::Save(const ScriptControl& control, const std::string& name,
                        const std::string& path) {
    // Clears the thread's COM error info before the control is called, so error information left
    // by an earlier call is not the one present when a failure here becomes a JsError.
    SetErrorInfo(0, nullptr);
    switch (FormOf(path)) {
    case Form::Bag: {
        auto persist = Face<IPersistPropertyBag>(control, name, "a property bag");
        CComPtr<IPropertyBag> bag;
        Check(KvPropertyBag::Create(&bag), "Orrel.save");
        // The first TRUE clears the control's dirty flag, and the second asks it to save every
        // property, not only changed ones.
        Check(persist->Save(bag, TRUE, TRUE), "Orrel.save");
        Check(KvPropertyBag::FromInterface(bag)->SaveFile(path), "Orrel.save");
        return;
    }
    case Form::Stream: {
        auto persist = Face<IPersistStreamInit>(control, name, "a stream");
        CComPtr<IStream> stream;
        Check(MemoryStream::Create(&stream), "Orrel.save");
        // TRUE clears the control's dirty flag once it is saved.
        Check(persist->Save(stream, TRUE), "Orrel.save");
        std::vector<BYTE> bytes;
        Check(MemoryStream::Contents(stream, bytes), "Orrel.save");
        WriteWhole(path, bytes);
        return;
    }
    case Form::Storage: {
        auto persist = Face<IPersistStorage>(control, name, "a storage");
        CComPtr<IStorage> storage;
        Check(KvCompoundStorage::Create(path, &storage), "Orrel.save");
        // FALSE tells the control the storage is a new one, not the one it was loaded from. After
        // the commit, SaveCompleted ends the save as IPersistStorage requires; its result is not
        // checked.
        Check(persist->Save(storage, FALSE), "Orrel.save");
        Check(storage->Commit(STGC_DEFAULT), "Orrel.save");
        persist->SaveCompleted(nullptr);
        return;
    }
    }
}

void ControlStore::Restore(const ScriptControl& control, const std::string& name,
                           const std::string& path, std::uint64_t limit) {
    SetErrorInfo(0, nullptr);
    switch (FormOf(path)) {
    case Form::Bag: {
        auto persist = Face<IPersistPropertyBag>(control, name, "a property bag");
        CComPtr<IPropertyBag> bag;
        // Each loader takes `limit`, so an oversized file is refused before the control sees any
        // of it.
        Check(KvPropertyBag::LoadFile(path, &bag, limit), "Orrel.restore");
        Check(persist->Load(bag, nullptr), "Orrel.restore");
        break;
    }
    case Form::Stream: {
        auto persist = Face<IPersistStreamInit>(control, name, "a stream");
        CComPtr<IStream> stream;
        Check(KvFileStream::Open(path, STGM_READ, &stream, limit), "Orrel.restore");
        Check(persist->Load(stream), "Orrel.restore");
        break;
    }
    case Form::Storage: {
        auto persist = Face<IPersistStorage>(control, name, "a storage");
        CComPtr<IStorage> storage;
        Check(KvCompoundStorage::Open(path, STGM_READ, &storage, limit), "Orrel.restore");
        Check(persist->Load(storage), "Orrel.restore");
        break;
    }
    }
    // Handles what loading posted, such as repaints, before returning.
    ControlDriver::Pump();
}

void ControlStore::Picture(const ScriptControl& control, const std::string& name,
                           const std::string& path) {
    // The path is checked before its extension is read, just as FormOf does.
    KvInputFile::CheckPath(path, "picture");
    const auto format = KvPicture::FormatOf(path);
    if (!format) {
        throw JsError(JsError::Kind::Type, "'" + path + "': a picture is .png, .svg or .pdf");
    }
    // Pumping first lets pending paints and work finish, so the picture shows the current state.
    ControlDriver::Pump();
    if (control.draw) {
        RECT client{};
        GetClientRect(control.window, &client);
        KvPicture::WriteFile(path, client.right - client.left, client.bottom - client.top,
                             control.draw);
        return;
    }
    // Without a draw function only the window's surface is available, and that can be written only
    // as PNG.
    if (*format != KvPicture::Format::Png) {
        throw JsError(name + " draws no picture of its own; save its window as .png", E_NOTIMPL);
    }
    KvPicture::WritePng(WindowImage(control.window), path);
}
