# SPDX-License-Identifier: MIT
"""What a test knows of the program it drives: its name, and its star count
as the build gives it (QUORVEL_STAR_COUNT in the test's environment, set by
CMake from the one place the count is written)."""

import os


def program_name(program):
    """quorvel-labels or quorvel-dots, from the program's path."""
    return os.path.basename(program)


def is_labels(program):
    return program_name(program).startswith("quorvel-labels")


def star_count():
    value = os.environ.get("QUORVEL_STAR_COUNT")
    if not value or not value.isdigit():
        raise RuntimeError("QUORVEL_STAR_COUNT is not set: run the test through ctest")
    return int(value)
