// The module's resources are the host resource library's: a control, when it is made, makes
// the host resource library the module's resource instance, so numbered messages reported
// through the template library's error info (and page dialog templates looked up in the
// resource instance) come from the host library's texts rather than from the module.
#pragma once

#include "platform/win/WinDefs.h"

class KvModuleResources {
public:
    // The handle that stands for the host resource library, finding the library first if it
    // has not been looked for; null when there is none.
    static HINSTANCE Instance();
    // Makes Instance() the current module's resource instance (when there is a module and a
    // library) and lets the template library read numbered texts of that instance.
    static void Attach();
};
