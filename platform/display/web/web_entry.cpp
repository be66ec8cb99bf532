// SPDX-License-Identifier: MIT
// The programs' entry in a browser. The program's own main is compiled as
// quorvelProgramMain; this one runs it and tells the page the exit status,
// which emscripten does not report for a main that has waited
// asynchronously.
#include "platform/display/web/page_calls.h"

int quorvelProgramMain();

int main() {
    const int status = quorvelProgramMain();
    quorvel_page_report_exit(status);
    return status;
}
