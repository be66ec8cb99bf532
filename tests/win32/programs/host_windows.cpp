// SPDX-License-Identifier: MIT
#define WIN32_LEAN_AND_MEAN
#include "tests/win32/programs/host_windows.h"

#include <windows.h>

namespace {

// Posts no quit message, so destroying the host does not by itself end the thread's message loop.
LRESULT CALLBACK hostProcedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_CLOSE) {
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wp, lp);
}

}  // namespace

uintptr_t makePreviewHost(int width, int height) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = hostProcedure;
    wc.hInstance = instance;
    // Grey, so that a test sees what the child does not cover.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"QuorvelPreviewHost";
    // On a second call the class already exists and this fails, but CreateWindowW still finds the
    // first registration.
    RegisterClassW(&wc);
    RECT r{0, 0, width, height};
    // Grows r from the client to the whole window; left and top go negative, so the size below is
    // taken as differences.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host =
        CreateWindowW(L"QuorvelPreviewHost", L"Quorvel preview host",
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, 600, 100,
                      r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    return reinterpret_cast<uintptr_t>(host);
}

void destroyWindow(uintptr_t window) {
    // WM_DESTROY reaches the window's procedure before this returns.
    DestroyWindow(reinterpret_cast<HWND>(window));
}
