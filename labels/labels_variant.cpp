// SPDX-License-Identifier: MIT
// The labelled variant: 15 stars; in the alternate mode each star is its
// number written from its tail point with a marker centred on the same
// point, and every press of button 1 switches the marker symbol.
#include "labels/labels_variant.h"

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

// The decimal digits of a star's number (1 ... STAR_COUNT, never negative),
// as "%d" prints them, without the cost of a formatted print.
LONG formatNumber(char* text, LONG number) {
    char reversed[10];  // any 32-bit number
    LONG length = 0;
    ULONG rest = static_cast<ULONG>(number);
    do {
        reversed[length++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    for (LONG i = 0; i < length; ++i) text[i] = reversed[length - 1 - i];
    return length;
}

// The label is formatted afresh on every call, in the erase pass as in the
// draw pass, so both cover the same pels.
void paintLabel(HPS hps, const StarField& field, LONG k) {
    char label[10];  // any 32-bit number
    LONG length = formatNumber(label, k + 1);
    const POINTL& tail = field.points[2 * k];
    GpiCharStringAt(hps, &tail, length, label);
    GpiMarker(hps, &tail);
}

}  // namespace

const VariantProfile variantProfile = {paintLabel, setFirstMarker, switchMarker};

}  // namespace VARIANT_NS
