/*
 * Sets the wait cursor on construction and restores the saved cursor on destruction.
 */
#include "host/view/KvBusyCursor.h"

#include "platform/win/InputState.h"

KvBusyCursor::KvBusyCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

KvBusyCursor::~KvBusyCursor() {
    SetCursor(previous_);
}
