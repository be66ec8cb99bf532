// SPDX-License-Identifier: MIT
// handles.h: the 32-bit handles of the window manager core.
//
// A handle packs a kind (anchor block, queue, window, device context,
// presentation space, paint presentation space), the generation of its slot
// and the slot index. Releasing an object bumps the slot's generation, so a
// stale handle never reaches the object that later takes the slot, and a
// handle of one kind never finds an object of another. The kind sits in the
// top bits and is never 0, so no handle equals NULLHANDLE or HWND_DESKTOP.
// Generations survive WinTerminate: handles from an earlier run stay dead.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/pm.h"

namespace platform {

enum class HandleKind : uint32_t {
    Anchor = 1,
    Queue = 2,
    Window = 3,
    DeviceContext = 4,
    PresentationSpace = 5,
    PaintPresentationSpace = 6,
};

constexpr uint32_t HANDLE_SLOT_BITS = 12;
constexpr uint32_t HANDLE_GENERATION_BITS = 16;
constexpr uint32_t HANDLE_KIND_SHIFT = HANDLE_SLOT_BITS + HANDLE_GENERATION_BITS;
constexpr uint32_t MAX_HANDLE_SLOTS = 1u << HANDLE_SLOT_BITS;
constexpr uint32_t HANDLE_SLOT_MASK = MAX_HANDLE_SLOTS - 1;
constexpr uint32_t HANDLE_GENERATION_MASK = (1u << HANDLE_GENERATION_BITS) - 1;

inline HandleKind kindOfHandle(LHANDLE handle) {
    return static_cast<HandleKind>(handle >> HANDLE_KIND_SHIFT);
}

// Slots of a table that exist from the start, so that the first objects
// (a program has one window, one device context, one presentation space and
// one paint presentation space at a time) never allocate.
constexpr uint32_t PREPARED_HANDLE_SLOTS = 8;

// Slots and generations of one kind of handle; the objects live elsewhere,
// indexed by slot. Nothing allocates once a table has as many slots as it
// ever had live objects at once.
class HandleSlots {
public:
    explicit HandleSlots(HandleKind kind);

    // A fresh handle; its slot in slot. NULLHANDLE when every slot is live.
    LHANDLE acquire(uint32_t& slot);
    // The slot of a live handle of this kind, or -1: the slot named by the
    // handle's low bits must hold this very handle (kind and generation).
    int32_t slotOf(LHANDLE handle) const {
        uint32_t slot = handle & HANDLE_SLOT_MASK;
        if (handle == NULLHANDLE || slot >= live_.size() || live_[slot] != handle) return -1;
        return static_cast<int32_t>(slot);
    }
    // Makes the handle dead; false when it was not live.
    bool release(LHANDLE handle);
    // The live handle of a slot, or NULLHANDLE.
    LHANDLE handleOf(uint32_t slot) const { return slot < live_.size() ? live_[slot] : NULLHANDLE; }
    uint32_t slotCount() const { return static_cast<uint32_t>(live_.size()); }
    // One more than the highest slot that has ever held a handle: no slot
    // from there on is live, so a walk over the live handles stops there.
    uint32_t usedSlotCount() const { return usedSlots_; }

private:
    static constexpr uint32_t NO_SLOT = UINT32_MAX;

    LHANDLE make(uint32_t slot) const {
        return (static_cast<uint32_t>(kind_) << HANDLE_KIND_SHIFT) |
               (generations_[slot] << HANDLE_SLOT_BITS) | slot;
    }
    void addSlot();

    HandleKind kind_;
    std::vector<uint32_t> generations_;
    // The live handle of each slot, NULLHANDLE when the slot is free.
    std::vector<LHANDLE> live_;
    // Free slots in a list threaded through nextFree_, reused oldest first:
    // that spreads the reuse and keeps generations from wrapping soon.
    std::vector<uint32_t> nextFree_;
    uint32_t firstFree_ = NO_SLOT;
    uint32_t lastFree_ = NO_SLOT;
    uint32_t usedSlots_ = 0;
};

// Objects of one kind behind their handles. Objects keep their address while
// live (a window procedure may create objects while the caller holds one),
// but callers look a handle up again after anything that may run a window
// procedure, since the object may have been released meanwhile.
template <typename T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind) : slots_(kind) {
        for (uint32_t slot = 0; slot < slots_.slotCount(); ++slot) {
            objects_.push_back(std::make_unique<T>());
        }
    }

    LHANDLE create(T value) {
        uint32_t slot = 0;
        LHANDLE handle = slots_.acquire(slot);
        if (handle == NULLHANDLE) return NULLHANDLE;
        if (slot >= objects_.size()) objects_.resize(slot + 1);
        if (!objects_[slot]) objects_[slot] = std::make_unique<T>();
        *objects_[slot] = std::move(value);
        return handle;
    }
    T* find(LHANDLE handle) {
        int32_t slot = slots_.slotOf(handle);
        return slot < 0 ? nullptr : objects_[static_cast<uint32_t>(slot)].get();
    }
    // Ends the object: its resources are freed at once.
    bool release(LHANDLE handle) {
        int32_t slot = slots_.slotOf(handle);
        if (slot < 0) return false;
        slots_.release(handle);
        *objects_[static_cast<uint32_t>(slot)] = T{};
        return true;
    }
    // Calls f(handle, object) for each live object; f may release objects.
    template <typename F>
    void forEach(F f) {
        // Slots past the highest ever used are all free.
        for (uint32_t slot = 0; slot < slots_.usedSlotCount(); ++slot) {
            LHANDLE handle = slots_.handleOf(slot);
            if (handle != NULLHANDLE) f(handle, *objects_[slot]);
        }
    }
    void releaseAll() {
        forEach([this](LHANDLE handle, T&) { release(handle); });
    }

private:
    HandleSlots slots_;
    std::vector<std::unique_ptr<T>> objects_;
};

}  // namespace platform
