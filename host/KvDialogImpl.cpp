/*
 * Returns a single KvPublisher, built on first call and shared by all callers.
 */
#include "host/KvDialogImpl.h"

KvPublisher& KvDialogImpl::PPgChangePublisher() {
    static KvPublisher publisher;
    return publisher;
}
