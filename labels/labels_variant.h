// SPDX-License-Identifier: MIT
// labels_variant.h: state of the labelled variant.
#pragma once

#include "platform/pm.h"

namespace VARIANT_NS {

// The marker symbol last applied to the window's presentation space:
// MARKSYM_SMALLCIRCLE or MARKSYM_CROSS, first set when the window is created.
extern LONG markerSymbol;

}  // namespace VARIANT_NS
