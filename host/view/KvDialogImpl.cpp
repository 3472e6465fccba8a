/*
 * Answers the one publisher of the process, built on first call.
 */
#include "host/view/KvDialogImpl.h"

KvPublisher& KvDialogImpl::PPgChangePublisher() {
    static KvPublisher publisher;
    return publisher;
}
