# SPDX-License-Identifier: MIT
"""What every benchmark reads of a process and how it sums up its samples,
so that a figure with one name is one statistic in every table.

    cpu_seconds(pid)        run time of the process's threads, to the
                            nanosecond (schedstat); None once it has ended
    cpu_seconds_with_ended_threads(pid)
                            utime + stime in clock ticks, which also count the
                            threads that have ended (for browsers, whose
                            threads come and go); None once it has ended
    status_number(pid, key)  a number of /proc/PID/status (VmRSS and VmHWM in
                            KiB, voluntary_ctxt_switches)
    median(values)
    percentile(values, share)
                            the nearest-rank percentile: the least sample
                            that at least share of the samples do not exceed
                            (p99: percentile(values, 0.99))
"""

import math
import os
import statistics

CLOCK_TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """CPU time of all the process's live threads, to the nanosecond where the
    kernel keeps it (schedstat: the time each thread ran), else in clock
    ticks, which at 0.3 % of a core over 20 s are only six ticks."""
    if not os.path.exists("/proc/%d/schedstat" % pid):
        return cpu_seconds_with_ended_threads(pid)
    try:
        tasks = os.listdir("/proc/%d/task" % pid)
    except FileNotFoundError:
        return None
    total_ns = 0
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total_ns += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total_ns / 1e9


def cpu_seconds_with_ended_threads(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    # Fields 14 and 15 of the record (utime, stime); the split drops the first two.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICK


def status_number(pid, key):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def median(values):
    return statistics.median(values)


def percentile(values, share):
    if not values:
        raise ValueError("no samples")
    ordered = sorted(values)
    # Rounded first, so that 0.99 of 100 samples is rank 99, not 100.
    rank = max(1, math.ceil(round(share * len(ordered), 9)))
    return ordered[rank - 1]
