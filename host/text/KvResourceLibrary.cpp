#include "host/text/KvResourceLibrary.h"

#include "host/base/KvTextSource.h"
#include "resources/KvResApi.h"

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

std::atomic<const KvResourceLibrary*> ghResourceLibrary{nullptr};
thread_local char cbLitBuf[KvResourceLibrary::kLitBufSize];

namespace {

constexpr char kFileName[] = "libkvres.so";

enum class Location { BesideThisLibrary, Path, Nowhere };

// The location and the state of the search, guarded by gSearchMutex; lookups in a library
// already found take no lock.
std::mutex gSearchMutex;
Location gLocation = Location::BesideThisLibrary;
std::string gPath;
bool gSearched = false;
// Set once a search found nothing, so that callers asking for texts do not wait on the lock.
std::atomic<bool> gMissing{false};

// The text source the host library's errors and labels read through. It looks for the
// library itself, so that a text asked for before any control was made (a file that cannot
// be read, a bad script) is the library's too.
bool lookupText(int id, std::string& out) {
    const KvResourceLibrary* library = KvResourceLibrary::FindResourceLibrary();
    const char* text = library != nullptr ? library->String(id) : nullptr;
    if (text == nullptr) {
        return false;
    }
    out = text;
    return true;
}

// libkvres.so in the folder this library (libkvlib.so) was loaded from.
std::string besideThisLibrary() {
    Dl_info info{};
    if (dladdr(&gSearchMutex, &info) != 0 && info.dli_fname != nullptr) {
        const std::string self = info.dli_fname;
        const std::size_t slash = self.rfind('/');
        if (slash != std::string::npos) {
            return self.substr(0, slash + 1) + kFileName;
        }
    }
    // Found by the loader's own search: let it search for its sibling the same way.
    return kFileName;
}

// Libraries opened so far; never freed, as threads may still read their texts at exit.
std::vector<std::unique_ptr<KvResourceLibrary>>& openedLibraries() {
    static auto* opened = new std::vector<std::unique_ptr<KvResourceLibrary>>;
    return *opened;
}

void relocate(Location location, std::string path) {
    std::lock_guard lock(gSearchMutex);
    gLocation = location;
    gPath = std::move(path);
    gSearched = false;
    gMissing.store(false, std::memory_order_release);
    ghResourceLibrary.store(nullptr, std::memory_order_release);
}

} // namespace

KvResourceLibrary::KvResourceLibrary(std::string path, StringFunction string, ColorFunction color)
    : path_(std::move(path)), string_(string), color_(color) {}

const KvResourceLibrary* KvResourceLibrary::FindResourceLibrary() {
    if (const KvResourceLibrary* library = ghResourceLibrary.load(std::memory_order_acquire)) {
        return library;
    }
    if (gMissing.load(std::memory_order_acquire)) {
        return nullptr;
    }
    std::lock_guard lock(gSearchMutex);
    if (gSearched) {
        return ghResourceLibrary.load(std::memory_order_acquire);
    }
    gSearched = true;
    const KvResourceLibrary* library = nullptr;
    if (gLocation != Location::Nowhere) {
        library = open(gLocation == Location::Path ? gPath : besideThisLibrary());
    }
    if (library == nullptr) {
        gMissing.store(true, std::memory_order_release);
        return nullptr;
    }
    ghResourceLibrary.store(library, std::memory_order_release);
    KvTextSource::Install(&lookupText);
    return library;
}

int KvResourceLibrary::LoadString(const KvResourceLibrary* library, int id, char* buffer,
                                  int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    const char* text = library != nullptr ? library->String(id) : nullptr;
    if (text == nullptr) {
        return 0;
    }
    std::size_t length = std::strlen(text);
    const auto room = static_cast<std::size_t>(size) - 1;
    if (length > room) {
        length = room;
        // Never leave the first bytes of a character without the rest.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

void KvResourceLibrary::UseDefaultLocation() {
    relocate(Location::BesideThisLibrary, {});
}

void KvResourceLibrary::UsePath(std::string path) {
    relocate(Location::Path, std::move(path));
}

void KvResourceLibrary::UseNone() {
    relocate(Location::Nowhere, {});
}

const char* KvResourceLibrary::String(int id) const {
    return string_(id);
}

std::optional<KvColor> KvResourceLibrary::Color(int key) const {
    const unsigned rgb = color_(key);
    if (rgb > 0xFFFFFFu) {
        return std::nullopt;
    }
    return KvColor::FromRgb(rgb);
}

const KvResourceLibrary* KvResourceLibrary::open(const std::string& path) {
    for (const auto& library : openedLibraries()) {
        if (library->path_ == path) {
            return library.get();
        }
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    using VersionFunction = int (*)();
    auto version = reinterpret_cast<VersionFunction>(dlsym(handle, kKvResVersionSymbol));
    auto string = reinterpret_cast<StringFunction>(dlsym(handle, kKvResStringSymbol));
    auto color = reinterpret_cast<ColorFunction>(dlsym(handle, kKvResColorSymbol));
    if (version == nullptr || string == nullptr || color == nullptr || version() != kKvResVersion) {
        // Some other library, or one of another interface version: not ours to use.
        dlclose(handle);
        return nullptr;
    }
    auto& opened = openedLibraries();
    opened.push_back(
        std::unique_ptr<KvResourceLibrary>(new KvResourceLibrary(path, string, color)));
    return opened.back().get();
}

std::string KvResourceText(int id, std::string_view fallback) {
    const KvResourceLibrary* library = KvResourceLibrary::FindResourceLibrary();
    const char* text = library != nullptr ? library->String(id) : nullptr;
    return text != nullptr ? std::string(text) : std::string(fallback);
}

namespace {

// Installed when the host library is loaded, before anything asks for a text.
[[maybe_unused]] const bool gTextSourceInstalled = [] {
    KvTextSource::Install(&lookupText);
    return true;
}();

} // namespace
