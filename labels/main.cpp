// The program's entry; the command line is ignored.
#include "shell/shell.h"

int main() {
    return VARIANT_NS::runShell();
}
