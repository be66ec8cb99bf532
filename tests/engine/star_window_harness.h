// SPDX-License-Identifier: MIT
// star_window_harness.h: one "Quorvel" window on a virtual display, started
// as the shell starts it, with the trace of what its procedure does.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/random_source.h"
#include "engine/star_field.h"
#include "engine/star_window.h"
#include "platform/core/introspection.h"
#include "platform/core/start_up.h"
#include "platform/display/virtual/virtual_display.h"
#include "platform/graphics/framebuffer.h"
#include "platform/pm.h"
#include "platform/trace/trace.h"
#include "tests/support/window_driver.h"

namespace VARIANT_NS {

// The trace lines of one stretch of a test, split at the newlines.
class TraceCapture {
public:
    TraceCapture() { open(); }
    ~TraceCapture() { close(); }

    // Forgets what was recorded so far.
    void clear() {
        close();
        open();
    }

    std::vector<std::string> lines() {
        std::fflush(stream_);
        std::vector<std::string> out;
        std::string text(buffer_, size_);
        size_t start = 0;
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    }

private:
    void open() {
        stream_ = open_memstream(&buffer_, &size_);
        platform::setTraceSink(stream_);
    }
    void close() {
        platform::setTraceSink(nullptr);
        std::fclose(stream_);
        std::free(buffer_);
        buffer_ = nullptr;
        size_ = 0;
    }

    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
};

// The lines that the outermost procedure call itself made, without the
// lines of the messages it sent (their own msg ... ret is left out).
inline std::vector<std::string> outermostCalls(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    int depth = 0;
    for (const std::string& line : lines) {
        if (line.rfind("msg ", 0) == 0) {
            ++depth;
        } else if (line.rfind("ret ", 0) == 0) {
            --depth;
        } else if (depth == 1) {
            out.push_back(line);
        }
    }
    return out;
}

// The lines inside the n-th (from 0) procedure entry for this message name,
// at any depth, without its own msg and ret lines and without nested ones.
inline std::vector<std::string> callsOfMessage(const std::vector<std::string>& lines,
                                               const std::string& name, int n = 0) {
    std::vector<std::string> out;
    int seen = -1;
    int depth = 0;
    int targetDepth = -1;
    for (const std::string& line : lines) {
        if (line.rfind("msg ", 0) == 0) {
            ++depth;
            if (targetDepth < 0 && line.rfind("msg " + name + " ", 0) == 0 && ++seen == n) {
                targetDepth = depth;
            }
        } else if (line.rfind("ret ", 0) == 0) {
            if (depth == targetDepth) {
                return out;
            }
            --depth;
        } else if (depth == targetDepth) {
            out.push_back(line);
        }
    }
    return out;
}

inline std::string pointLine(const char* call, const POINTL& p) {
    return std::string(call) + " " + std::to_string(p.x) + " " + std::to_string(p.y);
}

// Brings the window up as the shell does (window_driver.h): WM_CREATE inside
// the frame's creation, the first WM_SIZE from the placement, then the
// posted UM_DRAW and the first WM_PAINT, one message at a time. The calendar stands at START_UTC
// and TZ is UTC0.
class StarWindowHarness : public ::testing::Test {
protected:
    static constexpr int64_t START_UTC = 1700000000;

    void SetUp() override {
        setenv("TZ", "UTC0", 1);
        driver_ = std::make_unique<WindowDriver>();
        display = &driver_->display;
        display->setCalendar(START_UTC, 0);
        // Each window starts in streak mode, whatever a test before left.
        alternateMode = TRUE;

        ASSERT_TRUE(driver_->create(StarWindowProc));
        hmq = driver_->hmq;
        frame = driver_->frame;
        client = driver_->client;
        fieldAfterCreate = starField;
        placeFrame(frame);
        dispatchNext(UM_DRAW);
        dispatchNext(WM_PAINT);
    }

    void TearDown() override {
        platform::setTraceSink(nullptr);
        // The queue goes idle once more: it presents what the test drew, and
        // the virtual display's screen mode, when on, checks what it shows.
        QMSG qmsg{};
        WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0);
        driver_.reset();
        unsetenv("TZ");
    }

    // Fetches the next message from the queue, which must be msg, and
    // dispatches it.
    void dispatchNext(ULONG msg) {
        QMSG qmsg{};
        ASSERT_TRUE(WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0));
        ASSERT_EQ(qmsg.msg, msg);
        WinDispatchMsg(hab, &qmsg);
    }

    MRESULT send(ULONG msg, MPARAM mp1 = 0, MPARAM mp2 = 0) {
        return WinSendMsg(client, msg, mp1, mp2);
    }

    const platform::Framebuffer& pels() { return *platform::clientFramebuffer(client); }

    // Pels of the framebuffer that are not black.
    int litPels() {
        const platform::Framebuffer& fb = pels();
        int count = 0;
        for (LONG y = 0; y < fb.height; ++y) {
            for (LONG x = 0; x < fb.width; ++x) count += fb.rgbAt(x, y) != 0 ? 1 : 0;
        }
        return count;
    }

    // Lines of a pass that draw: GpiMove, GpiLine, GpiSetPel, GpiMarker,
    // GpiCharStringAt.
    static std::vector<std::string> figures(const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const std::string& line : calls) {
            if (line.rfind("GpiSetColor", 0) != 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    static std::vector<std::string> colours(const std::vector<std::string>& calls) {
        std::vector<std::string> out;
        for (const std::string& line : calls) {
            if (line.rfind("GpiSetColor", 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }

    platform::VirtualDisplay* display = nullptr;
    HMQ hmq = NULLHANDLE;
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    StarField fieldAfterCreate{};

private:
    std::unique_ptr<WindowDriver> driver_;
};

}  // namespace VARIANT_NS
