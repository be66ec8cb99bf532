// SPDX-License-Identifier: MIT
// dirty_region.h: the changed parts of a framebuffer since the last present.
//
// Up to MAX_RECTS rectangles (fewer when asked): a new rectangle that
// overlaps or touches one already kept is merged into it, and when the list
// is full it joins the kept rectangle whose union with it adds the fewest
// pels. A frame of small
// figures spread over the client (fifty short streaks) keeps a rectangle for
// each cluster, so presenting uploads little more than the pels that changed:
// a real display pays per pel uploaded far more than per rectangle.
//
// Such a frame adds a hundred small rectangles against tens kept, and most
// of them are near none: small diagonal figures spread out have boxes that
// seldom touch. So an add is mostly the search for a near kept rectangle,
// and that search looks only at the kept rectangles that reach the same
// rows: the rows are cut into bands of BAND_ROWS, and each band has a bit
// for each slot whose rectangle reaches it. A small figure's box reaches
// one band or two, which few others reach; bands suit the boxes better than
// a sorted order would, since a box merely grows at each merge and stays in
// much the same bands. What reaches beyond the banded rows is looked at by
// every search.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/rect.h"
#include "platform/pm.h"

namespace platform {

class DirtyRegion {
public:
    static constexpr size_t MAX_RECTS = 64;
    // Rectangles this close (in pels) count as near and merge; 0: only those
    // that overlap or share an edge or a corner.
    static constexpr LONG NEAR_GAP = 0;

    // How many rectangles to keep, 1 to MAX_RECTS: 1 keeps only the bounds
    // of what changed, for a display that takes the whole framebuffer.
    void setCapacity(size_t capacity);
    // Deferred, the rectangles are kept as they come, up to DEFERRED_RECTS of
    // them, and merged only when count(), rects() or bounds() asks: a display
    // that compares the pels written (Display::writtenPelsWanted) asks only
    // in a frame whose list of them is not complete.
    static constexpr size_t DEFERRED_RECTS = 256;
    void setDeferred(bool deferred);
    void add(const Rect& rect) {  // empty rectangles are ignored
        if (rect.empty()) return;
        if (deferred_ && pendingCount_ < DEFERRED_RECTS) {
            pending_[pendingCount_++] = rect;
            return;
        }
        settle();
        merge(rect);
    }
    void clear();
    bool empty() const { return count_ == 0 && pendingCount_ == 0; }
    size_t count() const {
        settle();
        return count_;
    }
    const Rect* rects() const {
        settle();
        return rects_.data();
    }
    Rect bounds() const;

private:
    static constexpr size_t NONE = MAX_RECTS;

    static constexpr LONG BAND_ROWS = 16;
    static constexpr size_t BANDS = 128;  // rows 0 to 2047

    // The first kept rectangle, other than skip, that is near r; NONE if none.
    size_t firstNear(const Rect& r, size_t skip = NONE) const;
    // A slot takes a rectangle, or gives its own up, in the bands too.
    void place(size_t slot, const Rect& rect) const;
    void vacate(size_t slot) const;
    // The slots whose rectangles may be near r: a bit each.
    uint64_t candidatesNear(const Rect& r) const;
    // The full list's choice of the kept rectangle that takes a new one.
    size_t cheapestFor(const Rect& rect) const;
    // The slot's rectangle grows to take rect in, and then every kept one
    // that it comes near.
    void grow(size_t target, const Rect& rect) const;

    // Merges the rectangles kept as they came.
    void settle() const {
        if (pendingCount_ != 0) settlePending();
    }
    void settlePending() const;
    void merge(const Rect& rect) const;

    // The merged rectangles are what the region is; the deferred ones are
    // merged in by the const calls that read it.
    mutable std::array<Rect, DEFERRED_RECTS> pending_{};
    mutable size_t pendingCount_ = 0;
    bool deferred_ = false;
    mutable std::array<Rect, MAX_RECTS> rects_{};
    // Bit i of a band: slot i's rectangle reaches its rows; of unbanded_:
    // it reaches rows beyond the bands.
    mutable std::array<uint64_t, BANDS> bands_{};
    mutable uint64_t unbanded_ = 0;
    mutable size_t count_ = 0;
    size_t capacity_ = MAX_RECTS;
};

}  // namespace platform
