// SPDX-License-Identifier: MIT
// test_host: what the Windows tests ask of Windows itself, from a program of
// its own (a console program: its lines go to standard output).
//
//   test_host preview SCR      plays the screen saver settings' preview: a
//       152 x 112 window "Quorvel preview host" and SCR /p HWND in it;
//       prints "child PROCESS WIDTH HEIGHT" for the child window of class
//       Quorvel shown in it (PROCESS: same, or other when another process
//       made it; "child none" without one), then, once the host is closed,
//       "saver STATUS" for the screen saver's end within 5 s ("saver
//       running" if it has not ended; it is then ended).
//   test_host send TITLE WHAT  sends WHAT to the top-level window titled
//       TITLE: close (WM_CLOSE, posted), endsession (WM_QUERYENDSESSION,
//       then WM_ENDSESSION as Windows sends them at logoff), key (a press of
//       the space bar, posted), return (of the Return key); prints "sent"
//       and the answer to WM_QUERYENDSESSION, or "no window".
//   test_host detached PROGRAM starts PROGRAM with no standard handles at
//       all, as the desktop starts a program, and prints "status N" when it
//       has ended.
//   test_host text TITLE       prints the text of the window titled TITLE
//       (a message box's: its longest static text), or "no window".
//   test_host describe FILE    prints what Windows reads from a program's
//       resources: "description TEXT" (string 1, a screen saver's name in
//       the settings' list, or "none"), "icon yes|no" and "version X.Y.Z".
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

LRESULT CALLBACK hostProcedure(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (message == WM_CLOSE) {
        DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wp, lp);
}

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

int preview(const char* scr) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = hostProcedure;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"QuorvelPreviewHost";
    RegisterClassW(&wc);
    RECT r{0, 0, 152, 112};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host = CreateWindowW(L"QuorvelPreviewHost", L"Quorvel preview host",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 100, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    if (host == nullptr) return 3;
    std::string command =
        std::string("\"") + scr + "\" /p " + std::to_string(reinterpret_cast<uintptr_t>(host));
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        std::printf("cannot start %s\n", scr);
        return 3;
    }
    HWND child = nullptr;
    for (DWORD start = GetTickCount(); child == nullptr && GetTickCount() - start < 10000;) {
        pump();
        child = FindWindowExW(host, nullptr, L"Quorvel", nullptr);
        // Made, then placed and shown.
        if (child != nullptr && !IsWindowVisible(child)) child = nullptr;
        if (child == nullptr) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    if (child == nullptr) {
        std::printf("child none\n");
    } else {
        DWORD process = 0;
        GetWindowThreadProcessId(child, &process);
        RECT client{};
        GetClientRect(child, &client);
        std::printf("child %s %ld %ld\n", process == pi.dwProcessId ? "other" : "same",
                    client.right, client.bottom);
    }
    std::fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    const DWORD waited = WaitForSingleObject(pi.hProcess, 5000);
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    if (waited == WAIT_OBJECT_0) {
        std::printf("saver %lu\n", status);
    } else {
        std::printf("saver running\n");
        TerminateProcess(pi.hProcess, 9);
    }
    std::fflush(stdout);
    return 0;
}

int send(const char* title, const char* what) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, title, -1, nullptr, 0);
    std::wstring name(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, title, -1, name.data(), length);
    HWND window = FindWindowW(nullptr, name.c_str());
    if (window == nullptr) {
        std::printf("no window\n");
        return 3;
    }
    if (std::strcmp(what, "close") == 0) {
        PostMessageW(window, WM_CLOSE, 0, 0);
        std::printf("sent\n");
    } else if (std::strcmp(what, "endsession") == 0) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                            5000, &answer);
        SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                            nullptr);
        std::printf("sent %s\n", answer != 0 ? "may end" : "may not end");
    } else if (std::strcmp(what, "key") == 0 || std::strcmp(what, "return") == 0) {
        PostMessageW(window, WM_KEYDOWN, what[0] == 'k' ? VK_SPACE : VK_RETURN, 1);
        std::printf("sent\n");
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}

BOOL CALLBACK longestText(HWND child, LPARAM found) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Static") != 0) return TRUE;
    wchar_t text[1024] = L"";
    GetWindowTextW(child, text, 1024);
    auto* longest = reinterpret_cast<std::wstring*>(found);
    if (std::wcslen(text) > longest->size()) *longest = text;
    return TRUE;
}

int text(const char* title) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, title, -1, nullptr, 0);
    std::wstring name(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, title, -1, name.data(), length);
    HWND window = FindWindowW(nullptr, name.c_str());
    if (window == nullptr) {
        std::printf("no window\n");
        return 3;
    }
    std::wstring longest;
    EnumChildWindows(window, longestText, reinterpret_cast<LPARAM>(&longest));
    char out[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, longest.c_str(), -1, out, sizeof out, nullptr, nullptr);
    std::printf("%s\n", out);
    std::fflush(stdout);
    return 0;
}

int detached(const char* program) {
    std::string command = std::string("\"") + program + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;  // and all three none
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                        nullptr, &si, &pi)) {
        std::printf("cannot start %s\n", program);
        return 3;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    std::printf("status %lu\n", status);
    std::fflush(stdout);
    return 0;
}

int describe(const char* file) {
    HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        std::printf("cannot read %s\n", file);
        return 3;
    }
    wchar_t text[256] = L"";
    const int length = LoadStringW(module, 1, text, 256);
    char description[512] = "none";
    if (length > 0) WideCharToMultiByte(CP_UTF8, 0, text, -1, description, 512, nullptr, nullptr);
    std::printf("description %s\n", description);
    HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    std::printf("icon %s\n", icon != nullptr ? "yes" : "no");
    FreeLibrary(module);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::string version = "none";
    if (size > 0) {
        std::string block(size, '\0');
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT fixedSize = 0;
        if (GetFileVersionInfoA(file, 0, size, block.data()) &&
            VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize)) {
            version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                      std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                      std::to_string(HIWORD(fixed->dwFileVersionLS));
        }
    }
    std::printf("version %s\n", version.c_str());
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "preview") == 0) return preview(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "send") == 0) return send(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "describe") == 0) return describe(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "text") == 0) return text(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "detached") == 0) return detached(argv[2]);
    std::fprintf(stderr,
                 "usage: test_host preview SCR | send TITLE WHAT | text TITLE | detached PROGRAM | "
                 "describe FILE\n");
    return 2;
}
