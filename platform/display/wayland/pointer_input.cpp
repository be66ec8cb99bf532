// SPDX-License-Identifier: MIT
#include "platform/display/wayland/pointer_input.h"

#include <linux/input-event-codes.h>

#include "platform/display/press.h"

namespace platform::wayland {

const wl_seat_listener PointerInput::SEAT_LISTENER{capabilities, seatName};
// The null slots belong to events that come only from version 5 of wl_seat on. libwayland aborts
// on an event whose handler is null, so binding the seat at a higher version needs handlers here
// first.
const wl_pointer_listener PointerInput::POINTER_LISTENER{
    enter, leave, motion, button, axis, nullptr, nullptr, nullptr, nullptr, nullptr};

PointerInput::~PointerInput() {
    if (pointer_ != nullptr) wl_pointer_destroy(pointer_);
}

void PointerInput::attach(wl_seat* seat, wl_surface* surface, std::vector<InputEvent>* out) {
    surface_ = surface;
    out_ = out;
    // Presses on a new surface count only after its own enter event.
    inside_ = false;
    // A seat has one listener for good: the first attach sets it.
    if (seat != nullptr && seat_ == nullptr) wl_seat_add_listener(seat, &SEAT_LISTENER, this);
    seat_ = seat;
}

// The seat and pointer listeners stay in place, so events may still arrive; with inside_ false,
// button drops them.
void PointerInput::detach() {
    surface_ = nullptr;
    inside_ = false;
}

void PointerInput::capabilities(void* data, wl_seat* seat, uint32_t caps) {
    auto* self = static_cast<PointerInput*>(data);
    const bool hasPointer = (caps & WL_SEAT_CAPABILITY_POINTER) != 0;
    // The seat reports its capabilities again whenever they change, so an existing pointer is kept
    // rather than fetched twice.
    if (hasPointer && self->pointer_ == nullptr) {
        self->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(self->pointer_, &POINTER_LISTENER, self);
    } else if (!hasPointer && self->pointer_ != nullptr) {
        wl_pointer_destroy(self->pointer_);
        self->pointer_ = nullptr;
        // A destroyed pointer delivers no leave event, so the flag is cleared here.
        self->inside_ = false;
    }
}

void PointerInput::enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x,
                         wl_fixed_t y) {
    auto* self = static_cast<PointerInput*>(data);
    // After detach surface_ is null, and an enter for an already destroyed surface can carry null
    // too; without the first test the two would match.
    self->inside_ = surface != nullptr && surface == self->surface_;
    self->x_ = wl_fixed_to_double(x);
    self->y_ = wl_fixed_to_double(y);
}

void PointerInput::leave(void* data, wl_pointer*, uint32_t, wl_surface*) {
    static_cast<PointerInput*>(data)->inside_ = false;
}

void PointerInput::motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
    auto* self = static_cast<PointerInput*>(data);
    self->x_ = wl_fixed_to_double(x);
    self->y_ = wl_fixed_to_double(y);
}

// Button events carry no position, so the press takes the one last stored by enter or motion.
// Releases and presses outside the surface are dropped.
void PointerInput::button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button,
                          uint32_t state) {
    auto* self = static_cast<PointerInput*>(data);
    if (!self->inside_ || state != WL_POINTER_BUTTON_STATE_PRESSED || self->out_ == nullptr) return;
    if (button != BTN_LEFT && button != BTN_RIGHT) return;
    const auto kind =
        button == BTN_LEFT ? InputEvent::Kind::Button1Down : InputEvent::Kind::Button2Down;
    // Fractions are cut off, so 12.75 becomes pel 12. The press is tested against the size last
    // given to setClientSize, and nothing is queued when pressOnClient returns no event.
    if (auto press = pressOnClient(kind, static_cast<LONG>(self->x_), static_cast<LONG>(self->y_),
                                   self->size_))
        self->out_->push_back(*press);
}

}  // namespace platform::wayland
