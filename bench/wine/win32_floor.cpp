// SPDX-License-Identifier: MIT
// win32_floor: the least a 50 ms animation can cost on Windows: a 500 x 400
// window, placed as the programs' frame, with a 50 ms timer whose WM_TIMER
// does nothing. Painted black when Windows asks; closing it ends it.
//
//     win32_floor [--pel]
//
// --pel: each WM_TIMER also sets one pel of the window (in turn along the
// diagonal), the least a frame that shows anything costs: under wine it is
// the window surface's flush to the X server.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace {

bool onePel = false;
int frame = 0;

LRESULT CALLBACK floorProcedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
        case WM_TIMER:
            if (onePel) {
                HDC dc = GetDC(hwnd);
                const int at = frame++ % 300;
                SetPixelV(dc, at, at, frame % 2 != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
                ReleaseDC(hwnd, dc);
            }
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(1);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wp, lp);
    }
}

}  // namespace

int main(int argc, char** argv) {
    onePel = argc > 1 && argv[1][0] == '-' && argv[1][1] == '-' && argv[1][2] == 'p';
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = floorProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = L"QuorvelFloor";
    RegisterClassW(&wc);
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    HWND window = CreateWindowW(L"QuorvelFloor", L"Quorvel floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                area.left + 10, area.bottom - 410, 500, 400, nullptr, nullptr,
                                instance, nullptr);
    if (window == nullptr) return 2;
    SetTimer(window, 1, 50, nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return static_cast<int>(m.wParam);
}
