// SPDX-License-Identifier: MIT
// xcb_owned.h: a reply, an error or an event from libxcb with one owner,
// which frees it (libxcb hands each out from malloc) when it goes.
#pragma once

#include <cstdlib>
#include <memory>

namespace platform::x11 {

struct FreeXcbAnswer {
    void operator()(void* answer) const { std::free(answer); }
};

template <typename Answer>
using XcbOwned = std::unique_ptr<Answer, FreeXcbAnswer>;

// Takes what libxcb handed out (nullptr is none).
template <typename Answer>
XcbOwned<Answer> xcbOwned(Answer* answer) {
    return XcbOwned<Answer>(answer);
}

}  // namespace platform::x11
