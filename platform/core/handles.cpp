// SPDX-License-Identifier: MIT
// Slot bookkeeping of the handle tables.
#include "platform/core/handles.h"

namespace platform {

HandleSlots::HandleSlots(HandleKind kind) : kind_(kind) {
    for (uint32_t i = 0; i < PREPARED_HANDLE_SLOTS; ++i) addSlot();
}

// A slot joins the free list at its tail, so a new table hands out slots 0, 1, 2 in that order.
void HandleSlots::addSlot() {
    uint32_t slot = static_cast<uint32_t>(live_.size());
    live_.push_back(NULLHANDLE);
    generations_.push_back(0);
    nextFree_.push_back(NO_SLOT);
    if (lastFree_ == NO_SLOT) {
        firstFree_ = slot;
    } else {
        nextFree_[lastFree_] = slot;
    }
    lastFree_ = slot;
}

LHANDLE HandleSlots::acquire(uint32_t& slot) {
    if (firstFree_ == NO_SLOT) {
        if (live_.size() >= MAX_HANDLE_SLOTS) return NULLHANDLE;
        addSlot();
    }
    slot = firstFree_;
    firstFree_ = nextFree_[slot];
    // Taking the only free slot empties the list, so both ends go to NO_SLOT; a leftover lastFree_
    // would make the next release link its slot behind a live one, out of acquire's reach.
    if (firstFree_ == NO_SLOT) lastFree_ = NO_SLOT;
    nextFree_[slot] = NO_SLOT;
    live_[slot] = make(slot);
    if (slot >= usedSlots_) usedSlots_ = slot + 1;
    return live_[slot];
}

bool HandleSlots::release(LHANDLE handle) {
    int32_t found = slotOf(handle);
    if (found < 0) return false;
    uint32_t slot = static_cast<uint32_t>(found);
    live_[slot] = NULLHANDLE;
    // The mask wraps generation 65535 to 0, which keeps the count out of the kind bits when make
    // shifts it.
    generations_[slot] = (generations_[slot] + 1) & HANDLE_GENERATION_MASK;
    if (lastFree_ == NO_SLOT) {
        firstFree_ = slot;
    } else {
        nextFree_[lastFree_] = slot;
    }
    lastFree_ = slot;
    return true;
}

}  // namespace platform
