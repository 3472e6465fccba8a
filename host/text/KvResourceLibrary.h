// The host resource library (libkvres.so) as the host library sees it: found once beside
// libkvlib.so, then asked for numbered texts and resource colours. Every caller carries its
// own fallback text (starting with "?"), used unchanged when the library or the text is
// missing, so a process without the library still works and shows what is untranslated.
#pragma once

#include "host/pool/KvColor.h"

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

class KvResourceLibrary {
public:
    // The size of the text buffer cbLitBuf; texts of the library fit in it.
    static constexpr int kLitBufSize = 512;

    // The resource library, opened on the first call (and its texts made the host library's
    // text source, so KvError::FromResource and parameter labels use them); null when it
    // cannot be found. A library that is missing is looked for once per location.
    static const KvResourceLibrary* FindResourceLibrary();

    // Copies text `id` of `library` into `buffer`: at most size - 1 bytes, cut before a
    // partial UTF-8 character, always 0-terminated (when size > 0). Answers the number of
    // bytes copied: 0 when `library` is null or has no such text.
    static int LoadString(const KvResourceLibrary* library, int id, char* buffer, int size);

    // Where FindResourceLibrary looks next (by default libkvres.so in the folder of
    // libkvlib.so). Each forgets the library found so far; a library once opened stays
    // loaded for the life of the process, since other threads may be reading its texts.
    static void UseDefaultLocation();
    static void UsePath(std::string path);
    static void UseNone();

    // The file the library was opened from.
    const std::string& Path() const noexcept { return path_; }
    // Text `id`, or null when the library has none.
    const char* String(int id) const;
    // The colour of resource key `key`, or nullopt when the library has none.
    std::optional<KvColor> Color(int key) const;

private:
    using StringFunction = const char* (*)(int);
    using ColorFunction = unsigned (*)(int);

    KvResourceLibrary(std::string path, StringFunction string, ColorFunction color);
    static const KvResourceLibrary* open(const std::string& path);

    std::string path_;
    StringFunction string_;
    ColorFunction color_;
};

// The resource library once FindResourceLibrary found it; null until then.
extern std::atomic<const KvResourceLibrary*> ghResourceLibrary;

// The text buffer callers load numbered texts into; one per thread, so that a worker thread
// formatting a progress text does not overwrite the text another thread is reading.
extern thread_local char cbLitBuf[KvResourceLibrary::kLitBufSize];

// Text `id` of the resource library, or `fallback` unchanged.
std::string KvResourceText(int id, std::string_view fallback);
