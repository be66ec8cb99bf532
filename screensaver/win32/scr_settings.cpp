// SPDX-License-Identifier: MIT
#define WIN32_LEAN_AND_MEAN
#include "screensaver/win32/scr_settings.h"

#include <windows.h>

#include <string>

namespace VARIANT_NS {

namespace {

// These ids link the boxes made in showScrSettings to the reads in dialogProcedure; they must
// differ from each other and from IDOK and IDCANCEL, which share the same WM_COMMAND switch.
constexpr int ALTERNATE_ID = 101;
constexpr int CROSSES_ID = 102;

std::wstring wide(const std::string& text) {
    // With -1 as the input length the count includes the terminator: "OK" gives 3, and the resize
    // below cuts it back to 2.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), length);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

// Both the writer and the reader build their path here, so they cannot drift apart.
std::wstring keyOf(const char* program) {
    return L"Software\\Quorvel\\" + wide(program);
}

// Shared between showScrSettings, on whose stack it lives, and dialogProcedure, which reaches it
// through the window's user data. done ends the message loop; kept starts true and turns false
// only when a write fails, so Cancel counts as success.
struct Dialog {
    const char* program;
    ScrOptions options;
    bool done = false;
    bool kept = true;
};

bool writeOptions(const char* program, const ScrOptions& options) {
    HKEY key = nullptr;
    // Opens the key, or creates it the first time the options are kept.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyOf(program).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_DWORD data is four bytes, so the bools are widened before their addresses are passed.
    const DWORD alternate = options.alternate ? 1 : 0;
    const DWORD crosses = options.crosses ? 1 : 0;
    const bool written =
        RegSetValueExW(key, L"Alternate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&alternate),
                       sizeof alternate) == ERROR_SUCCESS &&
        RegSetValueExW(key, L"Crosses", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&crosses),
                       sizeof crosses) == ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

LRESULT CALLBACK dialogProcedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    // Null for messages that come before WM_NCCREATE has stored the pointer, hence the tests
    // below.
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (message) {
        case WM_NCCREATE:
            SetWindowLongPtrW(
                hwnd, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
            // Goes on to DefWindowProcW, whose result lets the creation continue.
            break;
        case WM_COMMAND:
            if (dialog == nullptr) break;
            // The low word is the control's id. Clicks on the check boxes come here too and need
            // no work, as BS_AUTOCHECKBOX toggles itself; their state is read only on OK.
            if (LOWORD(wp) == IDOK) {
                dialog->options.alternate = IsDlgButtonChecked(hwnd, ALTERNATE_ID) == BST_CHECKED;
                dialog->options.crosses = IsDlgButtonChecked(hwnd, CROSSES_ID) == BST_CHECKED;
                dialog->kept = writeOptions(dialog->program, dialog->options);
                // Set even when the write failed: the dialog closes and kept carries the failure
                // to the caller.
                dialog->done = true;
            } else if (LOWORD(wp) == IDCANCEL) {
                dialog->done = true;
            }
            return 0;
        case WM_CLOSE:
            if (dialog != nullptr) dialog->done = true;
            // Not passed to DefWindowProcW, which would destroy the window at once;
            // showScrSettings destroys it after enabling the owner again.
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wp, lp);
}

HWND child(HWND parent, const wchar_t* type, const std::wstring& text, DWORD style, int id, int x,
           int y, int w, int h) {
    // For a child window the menu parameter carries the control's id.
    HWND made = CreateWindowExW(0, type, text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | style,
                                x, y, w, h, parent, reinterpret_cast<HMENU>(INT_PTR{id}),
                                GetModuleHandleW(nullptr), nullptr);
    // Without this the control would draw its text in the old system font.
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 TRUE);
    return made;
}

}  // namespace

ScrOptions readScrOptions(const char* program) {
    ScrOptions options;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value that is missing or not a DWORD leaves the option at its default, false.
    if (RegGetValueW(HKEY_CURRENT_USER, keyOf(program).c_str(), L"Alternate", RRF_RT_REG_DWORD,
                     nullptr, &value, &size) == ERROR_SUCCESS) {
        options.alternate = value != 0;
    }
    // The call writes the size back, so it is set again before the second use.
    size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, keyOf(program).c_str(), L"Crosses", RRF_RT_REG_DWORD,
                     nullptr, &value, &size) == ERROR_SUCCESS) {
        options.crosses = value != 0;
    }
    return options;
}

bool showScrSettings(const char* program, const char* label, const char* alternateLabel,
                     const char* crossesLabel, uintptr_t owner) {
    HWND parent = reinterpret_cast<HWND>(owner);
    // An owner that has gone is no owner.
    if (parent != nullptr && !IsWindow(parent)) parent = nullptr;
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = dialogProcedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour stands for a class brush when given as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"QuorvelSettings";
    RegisterClassW(&wc);
    Dialog dialog{program, readScrOptions(program)};
    const int height = crossesLabel != nullptr ? 150 : 120;
    // Created without WS_VISIBLE, so it appears only once its controls are in place. The last
    // argument reaches dialogProcedure in WM_NCCREATE, so dialog must outlive the window.
    HWND window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"QuorvelSettings", wide(label).c_str(),
                                  WS_CAPTION | WS_SYSMENU | WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
                                  340, height, parent, nullptr, instance, &dialog);
    if (window == nullptr) return false;
    int y = 12;
    HWND first = child(window, L"BUTTON", wide(alternateLabel), BS_AUTOCHECKBOX, ALTERNATE_ID, 12,
                       y, 300, 20);
    CheckDlgButton(window, ALTERNATE_ID, dialog.options.alternate ? BST_CHECKED : BST_UNCHECKED);
    if (crossesLabel != nullptr) {
        y += 28;
        child(window, L"BUTTON", wide(crossesLabel), BS_AUTOCHECKBOX, CROSSES_ID, 12, y, 300, 20);
        CheckDlgButton(window, CROSSES_ID, dialog.options.crosses ? BST_CHECKED : BST_UNCHECKED);
    }
    // The button row falls at 12 + 28 + 36 = 76 with the crosses box and at 48 without it, which
    // the two heights above allow for.
    y += 36;
    child(window, L"BUTTON", L"OK", BS_DEFPUSHBUTTON, IDOK, 140, y, 80, 26);
    child(window, L"BUTTON", L"Cancel", BS_PUSHBUTTON, IDCANCEL, 230, y, 80, 26);
    // A disabled owner makes the dialog modal. Done after the creation has succeeded, so the early
    // return cannot leave the owner disabled.
    if (parent != nullptr) EnableWindow(parent, FALSE);
    ShowWindow(window, SW_SHOW);
    SetFocus(first);
    MSG message;
    // done is tested before waiting again, so the loop ends right after the message that set it.
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop too.
    while (!dialog.done && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Return and Escape as in every dialog.
        if (IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Before the destruction: with its owner still disabled, Windows would activate some other
    // window instead.
    if (parent != nullptr) EnableWindow(parent, TRUE);
    DestroyWindow(window);
    return dialog.kept;
}

}  // namespace VARIANT_NS
