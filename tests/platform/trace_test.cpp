// SPDX-License-Identifier: MIT
// The trace of a small scripted window procedure, line by line.
#include "platform/trace/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tests/platform/core_fixture.h"

namespace quorvel_test {
namespace {

// Collects what the platform records in memory.
class TraceCapture {
public:
    // The sink is set as soon as the stream exists, so whatever the platform traces from here on
    // lands in the buffer.
    TraceCapture() : stream_(open_memstream(&buffer_, &size_)) { platform::setTraceSink(stream_); }
    // The order matters: the sink is cleared before the stream closes, so nothing writes to a
    // closed stream, and the buffer is freed last because closing still updates it.
    ~TraceCapture() {
        platform::setTraceSink(nullptr);
        std::fclose(stream_);
        std::free(buffer_);
    }
    std::vector<std::string> lines() {
        // The buffer and size are only current after a flush, and later writes may move the
        // buffer, hence the copy into a string.
        std::fflush(stream_);
        std::vector<std::string> out;
        std::istringstream in(std::string(buffer_, size_));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    // Declared before stream_, so that both are initialised before open_memstream stores into
    // them.
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::FILE* stream_;
};

// Kept outside the procedure because WM_CREATE makes the space and later messages draw through it.
HPS scriptedSpace = NULLHANDLE;
HAB scriptedAnchor = NULLHANDLE;

// Returns true with result set for a message it handles. False leaves the message to
// WinDefWindowProc, as the trace shows for WM_SIZE.
bool scriptedProcedure(HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT& result) {
    switch (msg) {
        case WM_CREATE: {
            HDC hdc = WinOpenWindowDC(hwnd);  // not traced
            SIZEL page{500, 400};
            scriptedSpace = GpiCreatePS(scriptedAnchor, hdc, &page, PU_PELS | GPIA_ASSOC);
            GpiSetDrawingMode(scriptedSpace, DM_DRAW);
            GpiSetMarker(scriptedSpace, MARKSYM_SMALLCIRCLE);
            WinStartTimer(scriptedAnchor, hwnd, 0, 50);
            result = 0;
            return true;
        }
        case WM_PAINT: {
            RECTL update;
            HPS paint = WinBeginPaint(hwnd, NULLHANDLE, &update);
            WinFillRect(scriptedSpace, &update, CLR_BLACK);
            WinEndPaint(paint);
            result = 0;
            return true;
        }
        case WM_USER + 1: {
            // The nested call runs to its end first and returns 7, which the post below carries as
            // its first parameter. The second one is traced unsigned, as 4294967295.
            MRESULT nested = WinSendMsg(hwnd, WM_USER + 2, 3, 0xFFFFFFFFu);
            WinPostMsg(hwnd, WM_USER + 3, nested, 0);
            WinDefWindowProc(hwnd, 0x0123, 1, 2);
            // Traced signed, as "ret -5".
            result = static_cast<MRESULT>(-5);
            return true;
        }
        case WM_USER + 2: {
            POINTL a{-1, 2}, b{30, 40};
            GpiSetColor(scriptedSpace, CLR_WHITE);
            GpiMove(scriptedSpace, &a);
            GpiLine(scriptedSpace, &b);
            // Only the counted characters reach the trace: 2 of "12345" gives "30 40 2 12".
            GpiCharStringAt(scriptedSpace, &b, 2, "12345");
            GpiMarker(scriptedSpace, &b);
            GpiSetPel(scriptedSpace, &a);
            result = 7;
            return true;
        }
        case WM_CLOSE:
            GpiDestroyPS(scriptedSpace);
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
            result = 0;
            return true;
        default:
            return false;
    }
}

class TraceTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Needed before a window is made, since WM_CREATE already uses it.
        scriptedAnchor = hab;
        handler = scriptedProcedure;
    }
};

TEST_F(TraceTest, ScriptedProcedureGivesItsCallsInOrder) {
    std::vector<std::string> lines;
    {
        // Opened before the window is made so that WM_CREATE is caught, and still open for
        // WinTerminate, which gives the last line.
        TraceCapture capture;
        createWindow();
        WinPostMsg(client, WM_USER + 1, 0, 0);  // outside any procedure: not traced
        display->requestClose();
        runLoop();
        WinDestroyWindow(frame);
        WinDestroyMsgQueue(hmq);
        EXPECT_EQ(WinTerminate(hab), TRUE);
        terminated = true;
        lines = capture.lines();
    }
    // No WM_PAINT is among them: the posted message and the close are taken first, and the loop
    // then quits. The 0x0002 message comes from destroying the window after the loop.
    const std::vector<std::string> expected = {
        "msg WM_CREATE 0 0",
        "GpiCreatePS 500 400",
        "GpiSetDrawingMode 1",
        "GpiSetMarker 10",
        "WinStartTimer 0 50",
        "ret 0",
        "msg WM_SIZE 0 24379884",  // 492 | 372 << 16
        "WinDefWindowProc WM_SIZE 0 24379884",
        "ret 0",
        "msg WM_USER+1 0 0",
        "WinSendMsg WM_USER+2 3 4294967295",
        "msg WM_USER+2 3 4294967295",
        "GpiSetColor -2",
        "GpiMove -1 2",
        "GpiLine 30 40",
        "GpiCharStringAt 30 40 2 12",
        "GpiMarker 30 40",
        "GpiSetPel -1 2",
        "ret 7",
        "WinPostMsg WM_USER+3 7 0",
        "WinDefWindowProc 0x0123 1 2",
        "ret -5",
        "msg WM_USER+3 7 0",
        "WinDefWindowProc WM_USER+3 7 0",
        "ret 0",
        "msg WM_CLOSE 0 0",
        "GpiDestroyPS",
        "WinPostMsg WM_QUIT 0 0",
        "ret 0",
        "msg 0x0002 0 0",
        "WinDefWindowProc 0x0002 0 0",
        "ret 0",
        "WinTerminate 1",
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(TraceTest, PaintBracketAndFill) {
    std::vector<std::string> lines;
    // Made before the capture starts, which keeps the creation messages out of the lines.
    createWindow();
    {
        TraceCapture capture;
        next();
        lines = capture.lines();
    }
    const std::vector<std::string> expected = {
        "msg WM_PAINT 0 0", "WinBeginPaint", "WinFillRect 0 0 492 372 -1", "WinEndPaint", "ret 0"};
    EXPECT_EQ(lines, expected);
}

TEST_F(TraceTest, NothingIsRecordedWithoutASink) {
    createWindow();
    EXPECT_FALSE(platform::traceEnabled());
    {
        TraceCapture capture;
        EXPECT_TRUE(platform::traceEnabled());
    }
    EXPECT_FALSE(platform::traceEnabled());
    next();  // would trace a paint; must not touch the closed stream
}

// Listed messages give their names, values from WM_USER to 0xFFFF an offset in decimal (0xFFFF -
// 0x1000 = 61439), and the rest hex of at least four digits.
TEST(MessageNameTest, NamesOfIdentifiers) {
    struct Case {
        ULONG msg;
        const char* name;
    };
    const Case cases[] = {
        {WM_CREATE, "WM_CREATE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_PAINT, "WM_PAINT"},
        {WM_TIMER, "WM_TIMER"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_QUIT, "WM_QUIT"},
        {WM_BUTTON1DOWN, "WM_BUTTON1DOWN"},
        {WM_BUTTON2DOWN, "WM_BUTTON2DOWN"},
        {WM_USER, "WM_USER+0"},
        {WM_USER + 1, "WM_USER+1"},
        {0xFFFF, "WM_USER+61439"},
        {WM_DESTROY, "0x0002"},
        {0x0FFF, "0x0FFF"},
        {0, "0x0000"},
        {0x10024, "0x10024"},  // WM_TIMER with high bits set is not WM_TIMER as passed
    };
    for (const Case& c : cases) {
        // Room for the longest name here, WM_BUTTON1DOWN, with 14 characters and the terminator.
        char name[16];
        platform::formatMessageName(c.msg, name, sizeof name);
        EXPECT_STREQ(name, c.name) << c.msg;
    }
}

}  // namespace
}  // namespace quorvel_test
