// SPDX-License-Identifier: MIT
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "platform/display/win32/native_window.h"

#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "platform/display/win32/resource_ids.h"
#include "platform/time/system_clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
// For Windows headers that do not define the flag. A system that refuses it at run time is handled
// in open(), which then makes an ordinary timer.
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace platform::win32 {

namespace {

const wchar_t CLASS_NAME[] = L"Quorvel";
// The DPI at which a pel is one pixel.
constexpr UINT BASE_DPI = 96;
constexpr int32_t MAX_SCALE = 4;
// How far the mouse may move on a screen saver before it ends it: a hand
// that rests on the mouse moves it a little.
constexpr LONG STILL_PIXELS = 4;

// A bottom-up 32-bit DIB section: rows bottom row first.
struct Picture {
    // The bitmap owns the memory pels points to, so deleting it ends both. There is no destructor
    // and a copy shares the bitmap, so whoever replaces a picture must call destroy() first.
    HBITMAP bitmap = nullptr;
    uint32_t* pels = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    // Leaves an empty picture, so a second call does nothing.
    void destroy() {
        if (bitmap != nullptr) DeleteObject(bitmap);
        *this = Picture{};
    }
};

std::wstring wide(const char* text) {
    // With -1 the length counts the closing zero: "ab" gives 3, and the string is cut back to 2
    // below. Text that cannot be converted gives an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), length);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

// Must be called directly after the call that failed, before another system call can replace the
// thread's error code.
std::string lastError(const char* what) {
    const DWORD code = GetLastError();
    char text[256] = "";
    // Inserts are ignored because no arguments are passed for them. When the system has no text
    // for the code, length is 0 and the number is given instead.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    std::string reason(what);
    reason += ": ";
    // One line: the system's text ends with a line break.
    std::string said(text, length);
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == '.')) {
        said.pop_back();
    }
    for (char& c : said) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    reason += said.empty() ? "error " + std::to_string(code) : said;
    return reason;
}

// Whole steps, rounded down: 144 DPI gives 1, 192 gives 2, and 480 would give 5 but is held at 4.
// Below 96 the division gives 0, which is raised to 1, so dividing by the scale is possible
// everywhere.
int32_t scaleOf(UINT dpi) {
    return std::clamp(static_cast<int32_t>(dpi / BASE_DPI), 1, MAX_SCALE);
}

}  // namespace

struct NativeWindow::State {
    // Set by windowProcedure during WM_NCCREATE, before CreateWindowExW has returned, and null
    // again once the window is gone.
    HWND window = nullptr;
    ShownWindow shown;
    HDC pictureDc = nullptr;
    // The bitmap the memory DC was made with. It goes back into the DC before the pictures are
    // deleted, since a bitmap cannot be deleted while it is selected.
    HGDIOBJ originalBitmap = nullptr;
    // The picture in use and the one lent before it. makePicture() switches between the two, and
    // previousKept says that the other one still holds a bitmap to be freed.
    Picture pictures[2];
    int current = 0;
    bool previousKept = false;
    int32_t scale = 1;
    // Both are kept because pels lose the remainder: 1001 pixels at scale 2 are 500 pels, yet
    // drawing needs the true pixel height to find the client's bottom.
    SIZE clientPixels{0, 0};
    SIZE clientPels{0, 0};
    // Inside SetWindowPos of place(): its WM_SIZE is place()'s answer.
    bool placing = false;
    // Tells WM_DESTROY whether close() is destroying the window or something else did.
    bool destroying = false;
    // In screen pixels, where the mouse was when the screen saver's window was opened.
    POINT saverStart{0, 0};
    HANDLE timer = nullptr;
    // Filled by the message handlers and handed over by wait(). Handlers also run inside calls
    // such as SetWindowPos, so events can gather here between waits.
    std::vector<WindowEvent> arrived;
    std::string failure;

    Picture& picture() { return pictures[current]; }

    // The first reason is kept; a later one does not replace it.
    void fail(const std::string& reason) {
        if (failure.empty()) failure = reason;
    }

    void push(WindowEvent::Kind kind, int32_t x = 0, int32_t y = 0) {
        arrived.push_back(WindowEvent{kind, x, y});
    }

    // Takes a new client size in pixels and reports it only when it changes the size in pels. At
    // scale 2, going from 800 to 801 pixels stays at 400 pels and gives no event, but clientPixels
    // is still updated first, because blit() and paint() measure from the client's bottom.
    void followSize(int32_t width, int32_t height) {
        clientPixels = SIZE{width, height};
        const SIZE pels{width / scale, height / scale};
        if (pels.cx == clientPels.cx && pels.cy == clientPels.cy) return;
        clientPels = pels;
        if (!placing) push(WindowEvent::Kind::Size, pels.cx, pels.cy);
    }

    // One rectangle of the picture onto the window, its lower-left corner at
    // the client's.
    void blit(HDC dc, const PelRect& rect) {
        const Picture& p = picture();
        const int32_t s = scale;
        const int32_t w = rect.right - rect.left;
        const int32_t h = rect.top - rect.bottom;
        if (w <= 0 || h <= 0) return;
        const int32_t dx = rect.left * s;
        // Turns y over, since window rows count downward. In a client 200 pixels high at scale 2,
        // pels 20 to 30 start at pixel row 200 - 60 = 140 and end at 160.
        const int32_t dy = clientPixels.cy - rect.top * s;
        // The memory DC counts a bottom-up DIB's rows from the top too.
        const int32_t sy = p.height - rect.top;
        if (s == 1) {
            BitBlt(dc, dx, dy, w, h, pictureDc, rect.left, sy, SRCCOPY);
        } else {
            StretchBlt(dc, dx, dy, w * s, h * s, pictureDc, rect.left, sy, w, h, SRCCOPY);
        }
    }

    void paint() {
        PAINTSTRUCT ps;
        // The DC is clipped to the part that needs painting, so drawing the whole picture below
        // touches no more than that.
        HDC dc = BeginPaint(window, &ps);
        if (dc == nullptr) return;
        const Picture& p = picture();
        // What the picture does not cover (a client larger than the picture
        // until the core has drawn the new size) is black.
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // Two strips that do not overlap surround the picture. At scale 1, a 300 x 200 picture in
        // a 400 x 250 client leaves 300 to 400 on the right at full height, and rows 0 to 50 above
        // the picture's 300 columns.
        const LONG pictureRight = p.width * scale;
        const LONG pictureTop = clientPixels.cy - p.height * scale;
        const RECT right{pictureRight, 0, clientPixels.cx, clientPixels.cy};
        const RECT above{0, 0, std::min<LONG>(pictureRight, clientPixels.cx), pictureTop};
        // When the client is smaller than the picture a strip turns inside out, and these tests
        // skip it.
        if (right.left < right.right) FillRect(dc, &right, black);
        if (above.top < above.bottom) FillRect(dc, &above, black);
        if (p.pels != nullptr) blit(dc, PelRect{0, 0, p.width, p.height});
        EndPaint(window, &ps);
    }

    // One press has three meanings: a frame reports the pel, a full-screen window closes, and a
    // preview ignores it. The y stays downward here, so at scale 2 pixel (21, 9) is pel (10, 4).
    void press(WindowEvent::Kind kind, LPARAM lp) {
        switch (shown.kind) {
            case ShownWindow::Kind::Frame:
                push(kind, GET_X_LPARAM(lp) / scale, GET_Y_LPARAM(lp) / scale);
                break;
            case ShownWindow::Kind::FullScreen:
                push(WindowEvent::Kind::Close);
                break;
            case ShownWindow::Kind::Preview:
                break;
        }
    }

    void mouseMoved(LPARAM lp) {
        if (shown.kind != ShownWindow::Kind::FullScreen) return;
        // The move Windows makes up when the window appears under the
        // mouse is at the point where the mouse was.
        POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The message gives client coordinates but saverStart is on the screen. They differ when
        // the window's corner is not at the screen's origin, as with a monitor to the left of the
        // primary one.
        ClientToScreen(window, &at);
        // Measured from the start, not from the last move, so a slow drift adds up. On either axis
        // 4 pixels are still rest and 5 close.
        if (std::abs(at.x - saverStart.x) > STILL_PIXELS ||
            std::abs(at.y - saverStart.y) > STILL_PIXELS) {
            push(WindowEvent::Kind::Close);
        }
    }

    void dpiChanged(WPARAM wp, LPARAM lp) {
        const int32_t newScale = scaleOf(HIWORD(wp));
        // Moving from 96 to 120 DPI keeps scale 1, so the window keeps its size in pixels.
        if (newScale == scale) return;
        // Set before SetWindowPos, whose WM_SIZE arrives inside the call and divides by it.
        scale = newScale;
        // Windows suggests the same place and size in the new scale.
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Asked for again because no WM_SIZE comes when the pixel size stays the same, though the
        // new scale changes the size in pels.
        RECT client{};
        GetClientRect(window, &client);
        followSize(client.right, client.bottom);
        InvalidateRect(window, nullptr, FALSE);
    }

    LRESULT handle(UINT message, WPARAM wp, LPARAM lp) {
        const bool saver = shown.kind == ShownWindow::Kind::FullScreen;
        switch (message) {
            // Claims the background is erased. paint() covers the whole client itself, and erasing
            // first would flicker.
            case WM_ERASEBKGND:
                return 1;
            case WM_PAINT:
                paint();
                return 0;
            case WM_SIZE:
                // A minimised window reports an empty client. Ignoring it keeps the last size and
                // sends no Size event for it.
                if (wp != SIZE_MINIMIZED) followSize(LOWORD(lp), HIWORD(lp));
                return 0;
            case WM_DPICHANGED:
                dpiChanged(wp, lp);
                return 0;
            case WM_LBUTTONDOWN:
                press(WindowEvent::Kind::Button1, lp);
                return 0;
            case WM_RBUTTONDOWN:
                press(WindowEvent::Kind::Button2, lp);
                return 0;
            case WM_MBUTTONDOWN:
            case WM_XBUTTONDOWN:
                if (saver) push(WindowEvent::Kind::Close);
                return 0;
            case WM_MOUSEMOVE:
                mouseMoved(lp);
                return 0;
            // Outside a screen saver keys go on to DefWindowProcW, which also turns Alt+F4 into a
            // close request.
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                if (saver) {
                    push(WindowEvent::Kind::Close);
                    return 0;
                }
                break;
            case WM_ACTIVATEAPP:
                // Another program came to the front over the screen saver.
                if (saver && wp == FALSE) push(WindowEvent::Kind::Close);
                return 0;
            // TRUE ends the handling, so the hidden cursor stays hidden. Other windows get the
            // default, with the arrow and the border's sizing cursors.
            case WM_SETCURSOR:
                if (saver) {
                    SetCursor(nullptr);
                    return TRUE;
                }
                break;
            // Windows uses the low four bits of wp itself, so they are masked off before
            // comparing.
            case WM_SYSCOMMAND:
                // No second screen saver over this one.
                if (saver && (wp & 0xFFF0) == SC_SCREENSAVE) return 0;
                break;
            // DefWindowProcW would destroy the window here. Answering the message keeps it alive
            // until close() is called.
            case WM_CLOSE:
                // The core destroys the window when it has closed.
                push(WindowEvent::Kind::Close);
                return 0;
            case WM_QUERYENDSESSION:
                // The session ends: as a close, at once; nothing to save.
                push(WindowEvent::Kind::Close);
                return TRUE;
            // wp is FALSE when the session goes on after all.
            case WM_ENDSESSION:
                if (wp != FALSE) push(WindowEvent::Kind::Close);
                return 0;
            case WM_DESTROY:
                if (!destroying) {
                    // The handle is already dying; clearing it keeps close() from destroying it
                    // again and stops wait() from reporting the lost parent a second time.
                    window = nullptr;
                    // A preview's parent took it along: the settings closed.
                    if (shown.kind == ShownWindow::Kind::Preview) {
                        push(WindowEvent::Kind::Close);
                    } else {
                        fail("the window was destroyed");
                    }
                }
                return 0;
            default:
                break;
        }
        return DefWindowProcW(window, message, wp, lp);
    }
};

namespace {

// Ties a window to its State. The pointer given to CreateWindowExW arrives with WM_NCCREATE and is
// stored in the window; each later message finds it there. Messages that come before that, or
// after State has let go of the window, get the default handling.
LRESULT CALLBACK windowProcedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
        auto* state = static_cast<NativeWindow::State*>(create->lpCreateParams);
        // Set here because the handlers use it for messages sent while CreateWindowExW is still
        // running.
        state->window = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    }
    auto* state = reinterpret_cast<NativeWindow::State*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (state == nullptr || state->window != hwnd) return DefWindowProcW(hwnd, message, wp, lp);
    return state->handle(message, wp, lp);
}

bool registerClass(std::string& reason) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    // The class stays registered after a window closes, and registering the same name twice fails,
    // so a second open() uses the existing one.
    if (GetClassInfoExW(instance, CLASS_NAME, &existing)) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Every new size repaints the whole client: the picture stays at the
    // lower-left corner, which a size's change moves (Windows would keep
    // the upper-left part as it was).
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The program's own icon, when it has one (the programs do: the
    // resources made from data/icons).
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QUORVEL_ICON_ID),
                                             IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QUORVEL_ICON_ID),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.lpszClassName = CLASS_NAME;
    if (RegisterClassExW(&wc) == 0) {
        reason = lastError("cannot register the window class");
        return false;
    }
    return true;
}

// Without a title bar the frame is a popup with a thin border, and the menu, minimise and maximise
// flags are passed over, since those controls sit in the title bar. The sizing border applies
// either way.
DWORD frameStyle(const FrameControls& c) {
    DWORD style = c.titleBar ? WS_OVERLAPPED | WS_CAPTION : WS_POPUP | WS_BORDER;
    if (c.titleBar && c.systemMenu) style |= WS_SYSMENU;
    if (c.titleBar && c.minimise) style |= WS_MINIMIZEBOX;
    if (c.titleBar && c.maximise) style |= WS_MAXIMIZEBOX;
    if (c.sizingBorder) style |= WS_THICKFRAME;
    return style;
}

RECT workArea() {
    RECT area{};
    // If the work area cannot be read, the whole primary screen stands in for it.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return area;
}

}  // namespace

NativeWindow::NativeWindow() : state_(std::make_unique<State>()) {
    state_->arrived.reserve(64);
}

// The timer outlives close() so that the next open() can use it again; it ends here.
NativeWindow::~NativeWindow() {
    close();
    if (state_->timer != nullptr) CloseHandle(state_->timer);
}

bool NativeWindow::isOpen() const {
    return state_->window != nullptr;
}

bool NativeWindow::open(const char* title, const ShownWindow& shown, const FrameControls& controls,
                        std::string& reason) {
    State& s = *state_;
    // An open window is kept as it is, and the new title, kind and controls are not applied.
    if (s.window != nullptr) return true;
    if (!registerClass(reason)) return false;
    s.shown = shown;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    switch (shown.kind) {
        case ShownWindow::Kind::Frame:
            style = frameStyle(controls) | WS_CLIPCHILDREN;
            if (controls.taskList) exStyle |= WS_EX_APPWINDOW;
            break;
        case ShownWindow::Kind::FullScreen:
            style = WS_POPUP;
            exStyle = WS_EX_TOPMOST;
            // Taken before the window exists, so that the move made up by its appearance is
            // compared with the right point.
            GetCursorPos(&s.saverStart);
            break;
        case ShownWindow::Kind::Preview:
            parent = reinterpret_cast<HWND>(shown.parent);
            // The handle comes from the caller and its window may be gone. Checking it here gives
            // a reason that names the handle.
            if (!IsWindow(parent)) {
                reason = "no window " + std::to_string(shown.parent) + " to show the preview in";
                return false;
            }
            style = WS_CHILD;
            break;
    }
    s.pictureDc = CreateCompatibleDC(nullptr);
    if (s.pictureDc == nullptr) {
        reason = lastError("cannot make a drawing context");
        return false;
    }
    const std::wstring name = wide(title);
    // A preview fills its parent from the start; a frame is placed later.
    RECT place{CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT};
    // A client rectangle starts at 0, 0, so its right and bottom can be passed as width and height
    // below.
    if (parent != nullptr) GetClientRect(parent, &place);
    HWND window =
        CreateWindowExW(exStyle, CLASS_NAME, name.c_str(), style, place.left, place.top,
                        place.right, place.bottom, parent, nullptr, GetModuleHandleW(nullptr), &s);
    if (window == nullptr) {
        // Read before DeleteDC, which could replace the error code. s.window is cleared as well,
        // since WM_NCCREATE may already have set it.
        reason = lastError("cannot make the window");
        DeleteDC(s.pictureDc);
        s.pictureDc = nullptr;
        s.window = nullptr;
        return false;
    }
    s.window = window;
    s.destroying = false;
    // Known once the window exists, and needed before the client's size in pels is worked out
    // below.
    s.scale = scaleOf(GetDpiForWindow(window));
    if (s.timer == nullptr) {
        s.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
        // The ordinary timer resets itself after each wait, as the first one does. If neither can
        // be made, wait() falls back to a timeout in milliseconds.
        if (s.timer == nullptr) s.timer = CreateWaitableTimerW(nullptr, FALSE, nullptr);
    }
    RECT client{};
    GetClientRect(window, &client);
    s.clientPixels = SIZE{client.right, client.bottom};
    s.clientPels = SIZE{client.right / s.scale, client.bottom / s.scale};
    return true;
}

void NativeWindow::close() {
    State& s = *state_;
    if (s.window != nullptr) {
        // Set first, because WM_DESTROY arrives inside DestroyWindow and would otherwise be taken
        // for a failure or a lost parent.
        s.destroying = true;
        DestroyWindow(s.window);
        s.window = nullptr;
    }
    if (s.pictureDc != nullptr) {
        // The order matters: the picture leaves the DC, the DC goes, and then the bitmaps can be
        // deleted.
        if (s.originalBitmap != nullptr) SelectObject(s.pictureDc, s.originalBitmap);
        DeleteDC(s.pictureDc);
        s.pictureDc = nullptr;
        s.originalBitmap = nullptr;
    }
    s.pictures[0].destroy();
    s.pictures[1].destroy();
    s.previousKept = false;
    // Events not yet handed over belong to the closed window and are dropped.
    s.arrived.clear();
}

void NativeWindow::place(int32_t x, int32_t y, int32_t cx, int32_t cy, bool show, int32_t& clientCx,
                         int32_t& clientCy) {
    State& s = *state_;
    clientCx = clientCy = 0;
    if (s.window == nullptr) return;
    const UINT showing = show ? SWP_SHOWWINDOW : 0;
    s.placing = true;
    switch (s.shown.kind) {
        case ShownWindow::Kind::Frame: {
            const RECT area = workArea();
            const int32_t k = s.scale;
            // Turns y over from the work area's bottom. With bottom 1040, scale 1, y 100 and
            // height 300, the top edge is 1040 - 400 = 640 and the lower edge 940, 100 above the
            // bottom.
            SetWindowPos(s.window, nullptr, area.left + x * k, area.bottom - (y + cy) * k, cx * k,
                         cy * k, SWP_NOZORDER | showing);
            break;
        }
        case ShownWindow::Kind::FullScreen:
            // The rectangle around all monitors; its corner is negative when one lies left of or
            // above the primary.
            SetWindowPos(s.window, HWND_TOPMOST, GetSystemMetrics(SM_XVIRTUALSCREEN),
                         GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
                         GetSystemMetrics(SM_CYVIRTUALSCREEN), showing);
            if (show) SetForegroundWindow(s.window);
            break;
        case ShownWindow::Kind::Preview: {
            RECT parent{};
            GetClientRect(reinterpret_cast<HWND>(s.shown.parent), &parent);
            SetWindowPos(s.window, nullptr, 0, 0, parent.right, parent.bottom,
                         SWP_NOZORDER | SWP_NOACTIVATE | showing);
            break;
        }
    }
    s.placing = false;
    // Read back instead of computed, since Windows takes the frame's borders off and may limit the
    // size asked for.
    RECT client{};
    GetClientRect(s.window, &client);
    s.clientPixels = SIZE{client.right, client.bottom};
    s.clientPels = SIZE{client.right / s.scale, client.bottom / s.scale};
    clientCx = s.clientPels.cx;
    clientCy = s.clientPels.cy;
}

uint32_t* NativeWindow::makePicture(int32_t width, int32_t height, std::string& reason) {
    State& s = *state_;
    if (s.pictureDc == nullptr || width <= 0 || height <= 0) return nullptr;
    const int next = 1 - s.current;
    // The one lent before the current one is no longer read.
    if (s.previousKept) s.pictures[next].destroy();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // positive: bottom row first
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pel the rows need no padding, so each is exactly width pels long.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A failure leaves the current picture selected and shown.
    if (bitmap == nullptr || bits == nullptr) {
        reason = "cannot make a picture of " + std::to_string(width) + " x " +
                 std::to_string(height) + " pels";
        if (bitmap != nullptr) DeleteObject(bitmap);
        return nullptr;
    }
    // A new DIB section is all zero: black.
    s.pictures[next] = Picture{bitmap, static_cast<uint32_t*>(bits), width, height};
    // False for the first picture, which has none before it.
    s.previousKept = s.pictures[s.current].bitmap != nullptr;
    s.current = next;
    HGDIOBJ before = SelectObject(s.pictureDc, bitmap);
    // The first bitmap to leave the DC is its own; later ones are earlier pictures and must not
    // overwrite it.
    if (s.originalBitmap == nullptr) s.originalBitmap = before;
    return s.pictures[next].pels;
}

uint32_t* NativeWindow::picture() const {
    return state_->pictures[state_->current].pels;
}

int32_t NativeWindow::pictureWidth() const {
    return state_->pictures[state_->current].width;
}

int32_t NativeWindow::pictureHeight() const {
    return state_->pictures[state_->current].height;
}

void NativeWindow::present(const PelRect* rects, size_t count) {
    State& s = *state_;
    // Done before the early return, so that even a present with no rectangles frees the earlier
    // picture.
    if (s.previousKept) {
        s.pictures[1 - s.current].destroy();
        s.previousKept = false;
    }
    if (s.window == nullptr || s.picture().pels == nullptr || count == 0) return;
    // Draws straight into the window, without waiting for a WM_PAINT.
    HDC dc = GetDC(s.window);
    if (dc == nullptr) return;
    // Copies pels without blending their colours.
    if (s.scale > 1) SetStretchBltMode(dc, COLORONCOLOR);
    for (size_t i = 0; i < count; ++i) s.blit(dc, rects[i]);
    ReleaseDC(s.window, dc);
    // The core draws in the picture next: the blits have read it first.
    GdiFlush();
}

// Each round handles the queued messages, then looks for a failure, events and the deadline in
// that order, and sleeps if none ends the wait. A deadline already past therefore still handles
// what has arrived, once.
bool NativeWindow::wait(int64_t deadlineNs, std::vector<WindowEvent>& out, std::string& failure) {
    State& s = *state_;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Taken as a close request; the loop goes on with the messages behind it.
            if (message.message == WM_QUIT) {
                s.push(WindowEvent::Kind::Close);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!s.failure.empty()) break;
        if (s.shown.kind == ShownWindow::Kind::Preview && s.window != nullptr &&
            !IsWindow(reinterpret_cast<HWND>(s.shown.parent))) {
            s.push(WindowEvent::Kind::Close);
        }
        if (!s.arrived.empty()) break;
        // -1 stands for no deadline. Time left is worked out anew each round, so messages that
        // give no event do not lengthen the wait.
        const int64_t left = deadlineNs == INT64_MAX ? -1 : deadlineNs - systemMonotonicNs();
        if (deadlineNs != INT64_MAX && left <= 0) break;
        if (left > 0 && s.timer != nullptr) {
            // Relative, in 100 ns; rounded up, so that the wake is never early.
            LARGE_INTEGER due{};
            // A negative due time is relative to now. 250 ns left becomes 3 units, so 300 ns.
            due.QuadPart = -((left + 99) / 100);
            if (SetWaitableTimer(s.timer, &due, 0, nullptr, nullptr, FALSE)) {
                // Wakes for the timer or for input, and the next round finds out which.
                // MWMO_INPUTAVAILABLE also returns for input already in the queue that an earlier
                // look has seen, which would otherwise be slept through.
                MsgWaitForMultipleObjectsEx(1, &s.timer, INFINITE, QS_ALLINPUT,
                                            MWMO_INPUTAVAILABLE);
                continue;
            }
        }
        // Used without a deadline or without a working timer. Rounded up, 1'200'000 ns is 2 ms.
        // The cap of INFINITE - 1 keeps a very long but finite wait from becoming an endless one.
        const DWORD ms =
            left < 0
                ? INFINITE
                : static_cast<DWORD>(std::min<int64_t>((left + 999'999) / 1'000'000, INFINITE - 1));
        MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    // Handed over even when the window has failed, so events from before the failure are not lost.
    out.insert(out.end(), s.arrived.begin(), s.arrived.end());
    s.arrived.clear();
    failure = s.failure;
    return s.failure.empty();
}

uintptr_t NativeWindow::handle() const {
    return reinterpret_cast<uintptr_t>(state_->window);
}

int32_t NativeWindow::scale() const {
    return state_->scale;
}

}  // namespace platform::win32
