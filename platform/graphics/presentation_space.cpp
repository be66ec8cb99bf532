// The presentation space: attributes (drawing mode, colour, current
// position, marker symbol) and the figures, drawn at once into the client's
// framebuffer through the rasterizer. Every changed rectangle goes to the
// window's dirty region, which the queue presents when it goes idle.
#include "platform/graphics/raster.h"
#include "platform/trace/trace_record.h"
#include "platform/window/window_manager_state.h"

namespace platform::core {

namespace {

// The presentation space of the handle last looked up, and the client it
// draws into (null once the window is gone). A program draws through one
// presentation space, a few hundred calls a frame, so each call after the
// first finds both here without a lookup. The entry holds while no handle
// of any kind has been made or ended since: objects keep their address
// while they live, a presentation space never changes its window, and a
// released handle stays dead, so only a release or a reuse of a slot could
// make it wrong.
struct SpaceLookup {
    HPS hps = NULLHANDLE;
    uint64_t handleChanges = 0;
    PresentationSpace* space = nullptr;
    Window* client = nullptr;
};

SpaceLookup lastLookup;
constexpr SpaceLookup NOT_FOUND{};

// Any presentation space of a window, its own or a paint one.
__attribute__((noinline)) const SpaceLookup& lookUpAgain(HPS hps) {
    PresentationSpace* ps = kindOfHandle(hps) == HandleKind::PaintPresentationSpace
                                ? state.paintSpaces.find(hps)
                                : state.presentationSpaces.find(hps);
    if (ps == nullptr) return NOT_FOUND;
    lastLookup = SpaceLookup{hps, handleChanges, ps, findClient(ps->window)};
    return lastLookup;
}

// The presentation space of a live handle, or null, and its client.
inline const SpaceLookup& lookUp(HPS hps) {
    if (hps == lastLookup.hps && lastLookup.handleChanges == handleChanges) return lastLookup;
    return lookUpAgain(hps);
}

PresentationSpace* findSpace(HPS hps) {
    return lookUp(hps).space;
}

// The remembered lookup, when a call may go straight through: the call is
// not being recorded and its handle is the one remembered. Null otherwise,
// and the call takes its full path. The programs' frames are a few hundred
// such calls, so the straight path makes no calls of its own and saves no
// registers.
inline const SpaceLookup* quickLookUp(HPS hps) {
    if (tracing::recordingCalls() || hps != lastLookup.hps ||
        lastLookup.handleChanges != handleChanges) {
        return nullptr;
    }
    return &lastLookup;
}

void drew(Window& window, const RECTL& changed) {
    markChanged(window, changed);
}

}  // namespace

}  // namespace platform::core

using namespace platform;
using namespace platform::core;

HPS GpiCreatePS(HAB hab, HDC hdc, SIZEL* psizlSize, ULONG flOptions) {
    if (tracing::recordingCalls()) {
        SIZEL size = psizlSize != nullptr ? *psizlSize : SIZEL{};
        tracing::record("GpiCreatePS %d %d", static_cast<int>(size.cx), static_cast<int>(size.cy));
    }
    DeviceContext* dc = state.deviceContexts.find(hdc);
    // Only pel units on a window's device context are offered.
    if (!validAnchor(hab) || dc == nullptr || (flOptions & PU_PELS) == 0 ||
        (flOptions & GPIA_ASSOC) == 0) {
        return NULLHANDLE;
    }
    PresentationSpace ps;
    ps.window = dc->window;
    raster::colourOf(ps.colour, ps.rgb);
    return state.presentationSpaces.create(ps);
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

namespace {

__attribute__((noinline)) BOOL setColorInFull(HPS hps, LONG lColor) {
    if (tracing::recordingCalls()) tracing::record("GpiSetColor %d", static_cast<int>(lColor));
    PresentationSpace* ps = findSpace(hps);
    uint32_t rgb = 0;
    if (ps == nullptr || !raster::colourOf(lColor, rgb)) return FALSE;
    ps->colour = lColor;
    ps->rgb = rgb;
    return TRUE;
}

__attribute__((noinline)) BOOL moveInFull(HPS hps, const POINTL* pptlPoint) {
    if (tracing::recordingCalls()) tracing::recordPoint("GpiMove", pptlPoint);
    PresentationSpace* ps = findSpace(hps);
    if (ps == nullptr || pptlPoint == nullptr) return FALSE;
    ps->position = *pptlPoint;
    return TRUE;
}

__attribute__((noinline)) LONG lineInFull(HPS hps, const POINTL* pptlEndPoint) {
    if (tracing::recordingCalls()) tracing::recordPoint("GpiLine", pptlEndPoint);
    const SpaceLookup& found = lookUp(hps);
    PresentationSpace* ps = found.space;
    if (ps == nullptr || pptlEndPoint == nullptr) return GPI_ERROR;
    POINTL start = ps->position;
    ps->position = *pptlEndPoint;
    Window* window = found.client;
    if (window == nullptr) return GPI_ERROR;
    drew(*window, raster::drawLine(window->framebuffer, start, *pptlEndPoint, ps->rgb));
    return GPI_OK;
}

}  // namespace

// GpiSetColor, GpiMove and GpiLine take the straight path when they can,
// with the same effect as the full one.
BOOL GpiSetColor(HPS hps, LONG lColor) {
    const SpaceLookup* quick = quickLookUp(hps);
    uint32_t rgb = 0;
    if (quick != nullptr && raster::colourOf(lColor, rgb)) {
        quick->space->colour = lColor;
        quick->space->rgb = rgb;
        return TRUE;
    }
    return setColorInFull(hps, lColor);
}

BOOL GpiMove(HPS hps, const POINTL* pptlPoint) {
    const SpaceLookup* quick = quickLookUp(hps);
    if (quick != nullptr && pptlPoint != nullptr) {
        quick->space->position = *pptlPoint;
        return TRUE;
    }
    return moveInFull(hps, pptlPoint);
}

LONG GpiLine(HPS hps, const POINTL* pptlEndPoint) {
    // A streak inside the client: drawn here, its box kept in registers.
    const SpaceLookup* quick = quickLookUp(hps);
    if (quick != nullptr && pptlEndPoint != nullptr && quick->client != nullptr) {
        PresentationSpace& ps = *quick->space;
        RECTL box;
        if (raster::drawPreparedShortLine(quick->client->framebuffer, ps.position, *pptlEndPoint,
                                          ps.rgb, box)) {
            ps.position = *pptlEndPoint;
            markChangedBox(*quick->client, box);
            return GPI_OK;
        }
    }
    return lineInFull(hps, pptlEndPoint);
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
    const SpaceLookup& found = lookUp(hps);
    PresentationSpace* ps = found.space;
    if (ps == nullptr || pptlPoint == nullptr) return GPI_ERROR;
    // As in PM, the marker's point becomes the current position.
    ps->position = *pptlPoint;
    Window* window = found.client;
    if (window == nullptr) return GPI_ERROR;
    drew(*window, raster::drawMarker(window->framebuffer, *pptlPoint, ps->marker, ps->rgb));
    return GPI_OK;
}

LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString) {
    if (tracing::recordingCalls()) tracing::recordCharString(pptlPoint, lCount, pchString);
    const SpaceLookup& found = lookUp(hps);
    PresentationSpace* ps = found.space;
    if (ps == nullptr || pptlPoint == nullptr || lCount < 0 ||
        (lCount > 0 && pchString == nullptr)) {
        return GPI_ERROR;
    }
    // The string starts at the point, which becomes the current position.
    ps->position = *pptlPoint;
    Window* window = found.client;
    if (window == nullptr) return GPI_ERROR;
    if (lCount > 0) {
        drew(*window,
             raster::drawString(window->framebuffer, *pptlPoint, pchString, lCount, ps->rgb));
    }
    return GPI_OK;
}

LONG GpiSetPel(HPS hps, const POINTL* pptlPel) {
    if (tracing::recordingCalls()) tracing::recordPoint("GpiSetPel", pptlPel);
    const SpaceLookup& found = lookUp(hps);
    PresentationSpace* ps = found.space;
    if (ps == nullptr || pptlPel == nullptr) return GPI_ERROR;
    Window* window = found.client;
    if (window == nullptr) return GPI_ERROR;
    drew(*window, raster::setPel(window->framebuffer, *pptlPel, ps->rgb));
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
    const SpaceLookup& found = lookUp(hps);
    PresentationSpace* ps = found.space;
    uint32_t rgb = 0;
    if (ps == nullptr || prcl == nullptr || !raster::colourOf(lColor, rgb)) return FALSE;
    Window* window = found.client;
    if (window == nullptr) return FALSE;
    drew(*window, raster::fillRect(window->framebuffer, *prcl, rgb));
    return TRUE;
}
