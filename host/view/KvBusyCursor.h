// Shows the wait cursor while it lives (around long work on the window thread) and then
// puts back the cursor that was shown before.
#pragma once

#include "platform/win/WinDefs.h"

class KvBusyCursor {
public:
    KvBusyCursor();
    KvBusyCursor(const KvBusyCursor&) = delete;
    KvBusyCursor& operator=(const KvBusyCursor&) = delete;
    ~KvBusyCursor();

private:
    HCURSOR previous_;
};
