// The host's property-page side: the publisher on which views announce parameter changes
// to the property pages open on them. A page subscribes while it is open and refreshes
// when told Changed(5, 0, dispatch) with its control's primary dispatch interface.
#pragma once

#include "host/pool/KvSubscriber.h"

class KvDialogImpl {
public:
    // The notice kind of a parameter change.
    static constexpr int kParamsChanged = 5;

    // The process's publisher of parameter changes.
    static KvPublisher& PPgChangePublisher();
};
