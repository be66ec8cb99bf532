// SPDX-License-Identifier: MIT
#include "platform/display/choice/display_table.h"

#include <utility>

namespace platform {

namespace {

// Stands for the display that none could be: its frame never opens.
class NoDisplay : public Display {
public:
    explicit NoDisplay(std::string reason) : reason_(std::move(reason)) {}

    bool openFrame(const char*, ULONG, std::string& reason) override {
        reason = reason_;
        return false;
    }
    void closeFrame() override {}
    SIZEL placeFrame(LONG, LONG, LONG, LONG, bool) override { return SIZEL{0, 0}; }
    SIZEL visibleClientSize(SIZEL) override { return SIZEL{0, 0}; }
    void present(const Framebuffer&, const Rect*, size_t) override {}
    bool waitInput(int64_t, std::vector<InputEvent>&) override { return false; }

private:
    std::string reason_;
};

void append(std::string& reasons, const std::string& reason) {
    if (!reasons.empty()) reasons += "; ";
    reasons += reason;
}

}  // namespace

std::unique_ptr<Display> chooseDisplay(const DisplayEntry* table, size_t count) {
    std::string cannot;
    std::string unnamed;
    for (size_t i = 0; i < count; ++i) {
        std::string whyNot;
        switch (table[i].availability(whyNot)) {
            case Availability::Serves:
                return table[i].create();
            case Availability::Cannot:
                append(cannot, whyNot);
                break;
            case Availability::Unnamed:
                append(unnamed, whyNot);
                break;
        }
    }
    return std::make_unique<NoDisplay>(cannot.empty() ? unnamed : cannot);
}

}  // namespace platform
