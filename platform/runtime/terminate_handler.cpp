// SPDX-License-Identifier: MIT
// What std::terminate calls unless a program sets another: one line on
// standard error, then abort(). It takes the place of the C++ runtime's
// own handler, which names the type of the exception and so brings the
// runtime's demangler along into a program linked with the runtime. The
// programs catch every exception they throw: this runs only for a fault in
// the program itself.
#include <unistd.h>

#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    static const char line[] = "terminate called: an exception was not caught\n";
    const ssize_t written = write(STDERR_FILENO, line, sizeof line - 1);
    (void)written;
    std::abort();
}

}  // namespace __gnu_cxx
