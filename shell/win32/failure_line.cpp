// SPDX-License-Identifier: MIT
// The failure line on Windows: on standard error when the program has one (a
// console, a pipe or a file it was started with), else in a message box. A
// program started from the desktop, the Start menu or the screen saver
// settings has no standard error, and a line written there would be lost.
#define WIN32_LEAN_AND_MEAN
#include "shell/failure_line.h"

#include <windows.h>

#include <cstdio>

namespace VARIANT_NS {

namespace {

// The name the program was started by: its file's name without the folder
// and the extension ("quorvel-dots" for C:\...\quorvel-dots.exe).
void programName(char* name, DWORD size) {
    char path[MAX_PATH] = "";
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char* base = path;
    for (DWORD i = 0; i < length && i < MAX_PATH; ++i) {
        if (path[i] == '\\' || path[i] == '/') base = path + i + 1;
    }
    DWORD n = 0;
    for (const char* p = base; *p != '\0' && n + 1 < size; ++p) name[n++] = *p;
    name[n] = '\0';
    for (DWORD i = n; i > 0; --i) {
        if (name[i - 1] == '.') {
            name[i - 1] = '\0';
            break;
        }
    }
}

bool hasStandardError() {
    const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void sayFailure(const char* what, const char* reason) {
    char name[MAX_PATH] = "";
    programName(name, MAX_PATH);
    char line[1024];
    if (what != nullptr) {
        std::snprintf(line, sizeof line, "%s: %s: %s", name, what, reason);
    } else {
        std::snprintf(line, sizeof line, "%s: %s", name, reason);
    }
    if (hasStandardError()) {
        std::fprintf(stderr, "%s\n", line);
        std::fflush(stderr);
        return;
    }
    wchar_t text[1024] = L"";
    MultiByteToWideChar(CP_UTF8, 0, line, -1, text, 1024);
    MessageBoxW(nullptr, text, L"Quorvel", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace VARIANT_NS
