// SPDX-License-Identifier: MIT
// resource_ids.h: the resources a Windows program of Quorvel carries
// (data/windows/program.rc.in), as the display looks them up. Plain C
// preprocessor lines: the resource compiler reads this file too.
#pragma once

// The program's icon: the first, which Explorer and the Start menu show.
#define QUORVEL_ICON_ID 1
