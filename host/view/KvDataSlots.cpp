/*
 * Keeps an ordered list of named slots, each tied to a table and a type mask, and binds fields to
 * them. Every accessor that takes an index goes through checkedSlot, which throws KvError for an
 * index out of range. Binding validates the table and type, stores the field, then calls the
 * AcceptSlot hook, restoring the old field if that throws, and calls SlotChanged only after
 * acceptance.
 */
#include "host/view/KvDataSlots.h"

#include "host/base/KvError.h"
#include "host/pool/KvTable.h"

#include <utility>

namespace {

// Types other than real, integer and date are all named string.
const char* typeName(KvDatatype type) {
    switch (type) {
    case KvDatatypeReal:
        return "real";
    case KvDatatypeInteger:
        return "integer";
    case KvDatatypeDate:
        return "date";
    default:
        return "string";
    }
}

} // namespace

int KvDataSlots::DefineSlot(std::string name, std::string description, KvTable* table,
                            int datatypeMask, int arg) {
    // Slot indices are positions in the list, which is only appended to; FindSlot answers the
    // first slot of a repeated name.
    slots_.push_back(Slot{std::move(name), std::move(description), table, datatypeMask, arg, {}});
    return SlotCount() - 1;
}

const KvDataSlots::Slot& KvDataSlots::checkedSlot(int slot) const {
    if (slot < 0 || slot >= SlotCount()) {
        throw KvError::FromResource(8616, "?There is no data slot %1%", "SLot",
                                    {std::int64_t{slot}});
    }
    return slots_[static_cast<std::size_t>(slot)];
}

const char* KvDataSlots::SlotName(int slot) const {
    return checkedSlot(slot).name.c_str();
}

const std::string& KvDataSlots::SlotDescription(int slot) const {
    return checkedSlot(slot).description;
}

int KvDataSlots::SlotArg(int slot) const {
    return checkedSlot(slot).arg;
}

int KvDataSlots::SlotTypes(int slot) const {
    return checkedSlot(slot).types;
}

KvTable* KvDataSlots::SlotTable(int slot) const {
    return checkedSlot(slot).table;
}

KvVariable* KvDataSlots::SlotField(int slot) const {
    return checkedSlot(slot).field.get();
}

int KvDataSlots::FindSlot(std::string_view name) const noexcept {
    for (int i = 0; i < SlotCount(); ++i) {
        if (slots_[static_cast<std::size_t>(i)].name == name) {
            return i;
        }
    }
    return -1;
}

void KvDataSlots::BindSlot(int slot, KvVariable* field) {
    const Slot& s = checkedSlot(slot);
    // A null field skips both checks and unbinds; a type mask of 0 accepts any type.
    if (field && field->Table() != s.table) {
        throw KvError::FromResource(
            8617, "?The field %1% is not in the table %2% of the slot %3%", "SLot",
            {field->Name(), s.table ? s.table->Name() : std::string(), s.name});
    }
    if (field && s.types != 0 && (field->Type() & s.types) == 0) {
        throw KvError::FromResource(8618, "?The slot %1% does not take the %2% field %3%", "SLot",
                                    {s.name, std::string(typeName(field->Type())), field->Name()});
    }
    // The old field is copied before the overwrite, since s refers to the same slot.
    KvRef<KvVariable> previous = s.field;
    slots_[static_cast<std::size_t>(slot)].field = KvRef<KvVariable>(field);
    try {
        // AcceptSlot sees the new field through SlotField; if it throws, the old binding is
        // restored and the error passes on without SlotChanged.
        AcceptSlot(slot);
    } catch (...) {
        slots_[static_cast<std::size_t>(slot)].field = previous;
        throw;
    }
    SlotChanged(slot);
}

void KvDataSlots::BindSlot(std::string_view slotName, std::string_view fieldName) {
    const int slot = FindSlot(slotName);
    if (slot < 0) {
        throw KvError::FromResource(8619, "?This view has no data slot named %1%", "SLot",
                                    {std::string(slotName)});
    }
    KvVariable* field = nullptr;
    // An empty field name binds null, which unbinds; a slot without a table can take no named
    // field.
    if (!fieldName.empty()) {
        const KvTable* table = SlotTable(slot);
        field = table ? table->FindField(fieldName) : nullptr;
        if (!field) {
            throw KvError::FromResource(
                8420, "?The table %1% has no field named %2%", "SLot",
                {table ? table->Name() : std::string(), std::string(fieldName)});
        }
    }
    BindSlot(slot, field);
}

void KvDataSlots::AcceptSlot(int) {}
void KvDataSlots::SlotChanged(int) {}
