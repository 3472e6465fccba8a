// The folder a host lets untrusted scripts read data and help files from. While a control
// runs for an untrusted caller, a file name it is given must be relative and stay inside
// this folder once every symbolic link on the way is resolved; Resolve checks that and
// answers the canonical path to open. A symbolic link to nothing is refused (what it names
// may appear outside the folder later), and so is a file to read that has more than one name:
// a hard link cannot be told from the file it shares with a name outside the folder, so every
// regular file with a link count above one is refused, rather than comparing devices and
// inodes with the folder's files, which a link made later would defeat.
#pragma once

#include <string>

class KvDataFolder {
public:
    // What the file is resolved for: a file written is replaced by a new one (KvAtomicFile),
    // never written through another name, so only a file read must have one name.
    enum class Use { Read, Write };

    // Sets the process's data folder (empty: none, so untrusted callers get no files).
    static void Set(std::string folder);
    static std::string Get();

    // The canonical path of `name` inside the data folder. Throws KvError ("File") when
    // `name` is empty or holds a NUL, and ("Path") when no folder is set, when `name` is
    // absolute, holds a ".." part, leads out of the folder or through a symbolic link to
    // nothing, or (to read) is a regular file with more than one name.
    static std::string Resolve(const std::string& name, Use use = Use::Read);
};
