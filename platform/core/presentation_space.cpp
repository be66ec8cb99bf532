// SPDX-License-Identifier: MIT
// The presentation space: attributes (drawing mode, colour, current
// position, marker symbol) and the figures, drawn at once into the client's
// framebuffer through the rasterizer. The pels each figure changed are noted
// in the window's dirty region, which the queue presents when it goes idle.
#include "platform/core/core_state.h"
#include "platform/graphics/raster.h"
#include "platform/trace/trace_record.h"

namespace platform::core {

namespace {

// Any presentation space of a window, its own or a paint one; null for a
// handle that is not a live one of either kind.
PresentationSpace* findSpace(HPS hps) {
    if (kindOfHandle(hps) == HandleKind::PaintPresentationSpace) {
        return state.paintSpaces.find(hps);
    }
    return state.presentationSpaces.find(hps);
}

}  // namespace

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

HPS GpiCreatePS(HAB hab, HDC hdc, SIZEL* psizlSize, ULONG flOptions) {
    return failingOnOutOfMemory<HPS>(NULLHANDLE, [&]() -> HPS {
        if (tracing::recordingCalls()) {
            SIZEL size = psizlSize != nullptr ? *psizlSize : SIZEL{};
            tracing::record("GpiCreatePS %d %d", static_cast<int>(size.cx),
                            static_cast<int>(size.cy));
        }
        DeviceContext* dc = state.deviceContexts.find(hdc);
        // Only pel units on a window's device context are offered.
        if (!validAnchor(hab) || dc == nullptr || (flOptions & PU_PELS) == 0 ||
            (flOptions & GPIA_ASSOC) == 0) {
            return NULLHANDLE;
        }
        PresentationSpace ps;
        ps.window = dc->window;
        raster::colourOf(ps.colour, ps.ink);
        return state.presentationSpaces.create(ps);
    });
}

BOOL GpiDestroyPS(HPS hps) {
    if (tracing::recordingCalls()) tracing::record("GpiDestroyPS");
    return state.presentationSpaces.release(hps) ? TRUE : FALSE;
}

BOOL GpiSetDrawingMode(HPS hps, LONG lMode) {
    if (tracing::recordingCalls()) tracing::record("GpiSetDrawingMode %d", static_cast<int>(lMode));
    // Drawing always goes straight to the framebuffer; nothing is retained.
    return findSpace(hps) != nullptr && lMode == DM_DRAW ? TRUE : FALSE;
}

BOOL GpiSetColor(HPS hps, LONG lColor) {
    if (tracing::recordingCalls()) tracing::record("GpiSetColor %d", static_cast<int>(lColor));
    PresentationSpace* ps = findSpace(hps);
    Colour ink;
    if (ps == nullptr || !raster::colourOf(lColor, ink)) return FALSE;
    ps->colour = lColor;
    ps->ink = ink;
    return TRUE;
}

BOOL GpiMove(HPS hps, const POINTL* pptlPoint) {
    if (tracing::recordingCalls()) tracing::recordPoint("GpiMove", pptlPoint);
    PresentationSpace* ps = findSpace(hps);
    if (ps == nullptr || pptlPoint == nullptr) return FALSE;
    ps->position = *pptlPoint;
    return TRUE;
}

LONG GpiLine(HPS hps, const POINTL* pptlEndPoint) {
    if (tracing::recordingCalls()) tracing::recordPoint("GpiLine", pptlEndPoint);
    PresentationSpace* ps = findSpace(hps);
    if (ps == nullptr || pptlEndPoint == nullptr) return GPI_ERROR;
    POINTL start = ps->position;
    ps->position = *pptlEndPoint;
    Window* window = findClient(ps->window);
    if (window == nullptr) return GPI_ERROR;
    noteChanged(*window, raster::drawLine(window->framebuffer, start, *pptlEndPoint, ps->ink));
    return GPI_OK;
}

BOOL GpiSetMarker(HPS hps, LONG lSymbol) {
    if (tracing::recordingCalls()) tracing::record("GpiSetMarker %d", static_cast<int>(lSymbol));
    PresentationSpace* ps = findSpace(hps);
    if (ps == nullptr || !raster::isKnownMarker(lSymbol)) return FALSE;
    ps->marker = lSymbol;
    return TRUE;
}

LONG GpiMarker(HPS hps, const POINTL* pptlPoint) {
    if (tracing::recordingCalls()) tracing::recordPoint("GpiMarker", pptlPoint);
    PresentationSpace* ps = findSpace(hps);
    if (ps == nullptr || pptlPoint == nullptr) return GPI_ERROR;
    // As in PM, the marker's point becomes the current position.
    ps->position = *pptlPoint;
    Window* window = findClient(ps->window);
    if (window == nullptr) return GPI_ERROR;
    noteChanged(*window, raster::drawMarker(window->framebuffer, *pptlPoint, ps->marker, ps->ink));
    return GPI_OK;
}

LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString) {
    if (tracing::recordingCalls()) tracing::recordCharString(pptlPoint, lCount, pchString);
    PresentationSpace* ps = findSpace(hps);
    if (ps == nullptr || pptlPoint == nullptr || lCount < 0 ||
        (lCount > 0 && pchString == nullptr)) {
        return GPI_ERROR;
    }
    // The string starts at the point, which becomes the current position.
    ps->position = *pptlPoint;
    Window* window = findClient(ps->window);
    if (window == nullptr) return GPI_ERROR;
    if (lCount > 0) {
        noteChanged(*window, raster::drawString(window->framebuffer, *pptlPoint, pchString, lCount,
                                                ps->ink));
    }
    return GPI_OK;
}

LONG GpiSetPel(HPS hps, const POINTL* pptlPel) {
    if (tracing::recordingCalls()) tracing::recordPoint("GpiSetPel", pptlPel);
    PresentationSpace* ps = findSpace(hps);
    if (ps == nullptr || pptlPel == nullptr) return GPI_ERROR;
    Window* window = findClient(ps->window);
    if (window == nullptr) return GPI_ERROR;
    noteChanged(*window, raster::setPel(window->framebuffer, *pptlPel, ps->ink));
    return GPI_OK;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
    if (tracing::recordingCalls()) {
        if (prcl == nullptr) {
            tracing::record("WinFillRect %d", static_cast<int>(lColor));
        } else {
            tracing::record("WinFillRect %d %d %d %d %d", static_cast<int>(prcl->xLeft),
                            static_cast<int>(prcl->yBottom), static_cast<int>(prcl->xRight),
                            static_cast<int>(prcl->yTop), static_cast<int>(lColor));
        }
    }
    PresentationSpace* ps = findSpace(hps);
    Colour fill;
    if (ps == nullptr || prcl == nullptr || !raster::colourOf(lColor, fill)) return FALSE;
    Window* window = findClient(ps->window);
    if (window == nullptr) return FALSE;
    noteChanged(*window, raster::fillRect(window->framebuffer, *prcl, fill));
    return TRUE;
}
