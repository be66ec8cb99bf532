// SPDX-License-Identifier: MIT
// The dots variant: 50 stars; in the alternate mode each star is one pel at
// its head point.
#include "engine/star_window.h"
#include "platform/pm.h"

namespace VARIANT_NS {

namespace {

void paintDot(HPS hps, const StarField& field, LONG k) {
    GpiSetPel(hps, &field.points[2 * k + 1]);
}

}  // namespace

const VariantProfile variantProfile = {paintDot, nullptr, nullptr};

}  // namespace VARIANT_NS
