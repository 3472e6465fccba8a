// Files of a control, for scripts: its persistent state saved to and restored from a
// property bag (.bag), a stream (.stream) or a compound-file storage (.stg), through the
// control's IPersistPropertyBag, IPersistStreamInit or IPersistStorage; and its picture
// (.png, .svg, .pdf). Failures throw JsError, and a failed save leaves an older file whole.
#pragma once

#include "apps/orrel/ScriptControl.h"
#include "host/files/KvInputFile.h"

#include <cstdint>
#include <string>

class ControlStore {
public:
    enum class Form { Bag, Stream, Storage };

    // The form a file name's extension names; JsError for any other extension, and KvError
    // ("File") for a name that is empty or holds a NUL.
    static Form FormOf(const std::string& path);

    static void Save(const ScriptControl& control, const std::string& name,
                     const std::string& path);
    // Reads only a regular file of at most `limit` bytes (KvInputFile).
    static void Restore(const ScriptControl& control, const std::string& name,
                        const std::string& path, std::uint64_t limit = KvInputFile::kSavedLimit);
    // The control's picture at its window's size: drawn by the control's draw function in
    // any format, else the window's surface as PNG.
    static void Picture(const ScriptControl& control, const std::string& name,
                        const std::string& path);
};
