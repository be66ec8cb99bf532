// SPDX-License-Identifier: MIT
#define WIN32_LEAN_AND_MEAN
#include "screensaver/win32/scr_settings.h"

#include <windows.h>

#include <string>

namespace VARIANT_NS {

namespace {

std::wstring wide(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), length);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

}  // namespace

bool showScrSettings(const char* label, uintptr_t owner) {
    HWND window = reinterpret_cast<HWND>(owner);
    // An owner that has gone is no owner.
    if (window != nullptr && !IsWindow(window)) window = nullptr;
    const std::wstring title = wide(label);
    const std::wstring text = wide(std::string(label) + " has no options.");
    return MessageBoxW(window, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION) != 0;
}

}  // namespace VARIANT_NS
