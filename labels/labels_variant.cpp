// SPDX-License-Identifier: MIT
// The labelled variant: 15 stars; in the alternate mode each star is its
// number written from its tail point with a marker centred on the same
// point, and every press of button 1 switches the marker symbol.
#include "labels/labels_variant.h"

#include <cstdio>

#include "engine/star_window.h"
#include "platform/pm.h"

namespace VARIANT_NS {

LONG markerSymbol;

namespace {

void setFirstMarker(HPS hps) {
    markerSymbol = MARKSYM_SMALLCIRCLE;
    GpiSetMarker(hps, markerSymbol);
}

// Called after the old frame has been erased, so the erase used the symbol
// that drew it and the next draw uses the new one.
void switchMarker(HPS hps) {
    markerSymbol = markerSymbol == MARKSYM_SMALLCIRCLE ? MARKSYM_CROSS : MARKSYM_SMALLCIRCLE;
    GpiSetMarker(hps, markerSymbol);
}

// The label is formatted afresh on every call, in the erase pass as in the
// draw pass, so both cover the same pels.
void paintLabel(HPS hps, const StarField& field, LONG k) {
    char label[12];  // any signed 32-bit decimal with its sign and terminator
    int length = std::snprintf(label, sizeof label, "%d", static_cast<int>(k + 1));
    const POINTL& tail = field.points[2 * k];
    GpiCharStringAt(hps, &tail, length, label);
    GpiMarker(hps, &tail);
}

}  // namespace

const VariantProfile variantProfile = {paintLabel, setFirstMarker, switchMarker};

}  // namespace VARIANT_NS
