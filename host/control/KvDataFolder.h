// The folder a host lets untrusted scripts read data and help files from. While a control
// runs for an untrusted caller, a file name it is given must be relative and stay inside
// this folder once every symbolic link on the way is resolved; Resolve checks that and
// answers the canonical path to open.
#pragma once

#include <string>

class KvDataFolder {
public:
    // Sets the process's data folder (empty: none, so untrusted callers get no files).
    static void Set(std::string folder);
    static std::string Get();

    // The canonical path of `name` inside the data folder. Throws KvError ("File") when
    // `name` is empty or holds a NUL, and ("Path") when no folder is set, when `name` is
    // absolute, holds a ".." part, or leads out of the folder through a symbolic link.
    static std::string Resolve(const std::string& name);
};
