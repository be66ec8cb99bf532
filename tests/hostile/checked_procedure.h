// SPDX-License-Identifier: MIT
// checked_procedure.h: the program's window procedure with the field checked
// after every message, nested ones included, and the allocations of each
// outermost call counted.
//
// Start-up (WM_CREATE, the first size and the first paint) may allocate, as
// the window and the platform acquire what they keep; allocations are
// checked once allocationsChecked is set, and then every message but
// WM_CREATE (whatever the high bits of its identifier) must make none.
#pragma once

#include <cstdio>

#include "engine/star_field.h"
#include "engine/star_window.h"
#include "platform/pm.h"
#include "tests/hostile/field_invariants.h"
#include "tests/support/test_allocator.h"

namespace VARIANT_NS {

enum class FaultKind { Field, Allocation };

// Told of each fault: its kind, what is wrong and the message after which it
// was seen.
using ProcedureFaultHandler = void (*)(FaultKind kind, const char* fault, ULONG msg, MPARAM mp1,
                                       MPARAM mp2);

inline ProcedureFaultHandler procedureFaultHandler = nullptr;
inline bool allocationsChecked = false;

inline MRESULT checkedStarWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    bool outermost = !test_allocator::countingAllocations();
    if (outermost) test_allocator::resetAllocationCount();
    MRESULT result;
    {
        test_allocator::CountedStretch stretch;
        result = StarWindowProc(hwnd, msg, mp1, mp2);
    }
    char fault[160];
    ULONG id = msg & 0xFFFF;
    bool sound = id == WM_SIZE ? resizedFieldIsSound(starField, mp2, fault, sizeof fault)
                               : fieldIsSound(starField, fault, sizeof fault);
    if (!sound && procedureFaultHandler != nullptr) {
        procedureFaultHandler(FaultKind::Field, fault, msg, mp1, mp2);
    }
    if (outermost && allocationsChecked && id != WM_CREATE) {
        test_allocator::AllocationCount count = test_allocator::countedAllocations();
        if (count.allocations != 0 && procedureFaultHandler != nullptr) {
            std::snprintf(fault, sizeof fault, "%llu allocations (%llu bytes) in the procedure",
                          static_cast<unsigned long long>(count.allocations),
                          static_cast<unsigned long long>(count.bytes));
            procedureFaultHandler(FaultKind::Allocation, fault, msg, mp1, mp2);
        }
    }
    return result;
}

}  // namespace VARIANT_NS
