// The data slots of a view: named places for auxiliary fields (a glyph size, a group, a
// weight...), each bound to at most one field of a given table and of given types. A field
// offered to a slot is checked first; a refused field leaves the old binding in place.
#pragma once

#include "host/pool/KvRef.h"
#include "host/pool/KvVariable.h"
#include "host/view/KvViewParameters.h"

#include <string>
#include <string_view>
#include <vector>

class KvDataSlots : public KvViewParameters {
public:
    // Declares a slot on `table` accepting fields whose type is among `datatypeMask`
    // (0: any). `arg` is kept for the view. Answers the slot's index.
    int DefineSlot(std::string name, std::string description, KvTable* table, int datatypeMask,
                   int arg);

    int SlotCount() const noexcept { return static_cast<int>(slots_.size()); }
    const char* SlotName(int slot) const;
    const std::string& SlotDescription(int slot) const;
    int SlotArg(int slot) const;
    int SlotTypes(int slot) const;
    KvTable* SlotTable(int slot) const;
    // The field bound to the slot, or null.
    KvVariable* SlotField(int slot) const;
    int FindSlot(std::string_view name) const noexcept;

    // Binds `field` (null unbinds) to the slot: checks its table and type, then AcceptSlot
    // and SlotChanged. Throws KvError when the field is refused (or AcceptSlot throws); the
    // previous binding stays then.
    void BindSlot(int slot, KvVariable* field);
    // The same by names: the field `fieldName` of the slot's table (empty: unbind).
    void BindSlot(std::string_view slotName, std::string_view fieldName);

protected:
    // The view takes the newly bound field of a slot.
    virtual void AcceptSlot(int slot);
    // The binding of a slot changed.
    virtual void SlotChanged(int slot);

private:
    struct Slot {
        std::string name;
        std::string description;
        KvTable* table;
        int types;
        int arg;
        KvRef<KvVariable> field;
    };
    const Slot& checkedSlot(int slot) const;

    std::vector<Slot> slots_;
};
