// Slot bookkeeping of the handle tables.
#include "platform/handles.h"

namespace platform {

// Released slots are reused before the tables grow; at the limit with none free, slot is left
// untouched.
LHANDLE HandleSlots::acquire(uint32_t& slot) {
    if (!free_.empty()) {
        slot = free_.front();
        free_.pop_front();
    } else if (live_.size() < MAX_HANDLE_SLOTS) {
        slot = static_cast<uint32_t>(live_.size());
        // live_ and generations_ grow together, so one slot number indexes both.
        live_.push_back(NULLHANDLE);
        generations_.push_back(0);
    } else {
        return NULLHANDLE;
    }
    live_[slot] = make(slot);
    return live_[slot];
}

bool HandleSlots::release(LHANDLE handle) {
    int32_t found = slotOf(handle);
    if (found < 0) return false;
    uint32_t slot = static_cast<uint32_t>(found);
    live_[slot] = NULLHANDLE;
    generations_[slot] = (generations_[slot] + 1) & HANDLE_GENERATION_MASK;
    // Queued at the back while acquire takes from the front: release 3, then 5, and 3 is reused
    // first.
    free_.push_back(slot);
    return true;
}

}  // namespace platform
