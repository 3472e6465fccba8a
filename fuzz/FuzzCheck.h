// What every persistence fuzz target checks after a load: a refused input left the control
// as it was, and an accepted one saves and loads back to the same control.
#pragma once

#include "fuzz/FuzzAssert.h"
#include "tests/host/persist/PersistTestControl.h"

#include <bit>
#include <cstdint>

inline bool SameControl(const PersistTestControl& a, const PersistTestControl& b) {
    return a.m_sizeExtent.cx == b.m_sizeExtent.cx && a.m_sizeExtent.cy == b.m_sizeExtent.cy &&
           a.text == b.text &&
           std::bit_cast<std::uint64_t>(a.real) == std::bit_cast<std::uint64_t>(b.real) &&
           a.count == b.count && a.flag == b.flag && a.total == b.total && a.label == b.label;
}

// After a load answered `hr`: a failure must leave `control` equal to a fresh one.
inline void CheckRefusedLoadChangedNothing(HRESULT hr, const PersistTestControl& control) {
    if (FAILED(hr)) {
        FuzzAssert(SameControl(control, PersistTestControl()));
    }
    SetErrorInfo(0, nullptr);
}
