// One change kept by the undo history (KvSession): how to take it back, how to make it
// again, and what it costs to keep. A record may fold a later change of the same thing into
// itself, so that a gesture of many moves stays one small step.
#pragma once

#include <cstddef>

class KvUndoRecord {
public:
    KvUndoRecord() = default;
    KvUndoRecord(const KvUndoRecord&) = delete;
    KvUndoRecord& operator=(const KvUndoRecord&) = delete;
    virtual ~KvUndoRecord() = default;

    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // The heap the record holds, for the history's byte budget.
    virtual std::size_t Bytes() const = 0;
    // Takes `later`, made right after this record, into this one; false when it cannot, and
    // then both are kept.
    virtual bool Absorb(KvUndoRecord& later) {
        (void)later;
        return false;
    }
};
