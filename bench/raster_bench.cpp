// SPDX-License-Identifier: MIT
// raster_bench: the drawing work of one animation frame.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>

#include "platform/graphics/dirty_region.h"
#include "platform/graphics/framebuffer.h"
#include "platform/graphics/raster.h"

namespace {

using platform::DirtyRegion;
using platform::Framebuffer;
namespace raster = platform::raster;

// The client of a 500 x 400 frame on the virtual display.
constexpr LONG CLIENT_WIDTH = 492;
constexpr LONG CLIENT_HEIGHT = 372;
constexpr LONG PALETTE[8] = {CLR_WHITE,  CLR_BLUE, CLR_RED,  CLR_GREEN,
                             CLR_YELLOW, CLR_CYAN, CLR_PINK, CLR_NEUTRAL};

Framebuffer makeClient() {
    Framebuffer fb;
    fb.width = CLIENT_WIDTH;
    fb.height = CLIENT_HEIGHT;
    fb.pels.assign(static_cast<size_t>(CLIENT_WIDTH) * CLIENT_HEIGHT, 0);
    return fb;
}

// A small fixed generator, so that every run draws the same frame.
uint32_t nextValue(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}

template <size_t N>
struct Streaks {
    std::array<POINTL, N> tails, heads;
    std::array<LONG, N> colours;
};

// Streaks up to 15 pels long spread over the client, as a running field has
// them: tails anywhere, heads a few pels further out in any direction.
template <size_t N>
Streaks<N> makeStreaks() {
    Streaks<N> s{};
    uint32_t state = 20261218;
    for (size_t k = 0; k < N; ++k) {
        const LONG x = static_cast<LONG>(nextValue(state) % CLIENT_WIDTH);
        const LONG y = static_cast<LONG>(nextValue(state) % CLIENT_HEIGHT);
        const LONG dx = static_cast<LONG>(nextValue(state) % 29) - 14;
        const LONG dy = static_cast<LONG>(nextValue(state) % 29) - 14;
        s.tails[k] = {x, y};
        s.heads[k] = {x + dx, y + dy};
        s.colours[k] = PALETTE[nextValue(state) % 8];
    }
    return s;
}

// One frame of quorvel-dots in streak mode: the 50 streaks erased in the
// background colour, then drawn in a colour each, every figure's box added
// to the dirty region.
void BM_DotsStreakFrame(benchmark::State& state) {
    Framebuffer fb = makeClient();
    const Streaks<50> streaks = makeStreaks<50>();
    DirtyRegion dirty;
    platform::Colour background;
    raster::colourOf(CLR_BLACK, background);
    for (auto _ : state) {
        dirty.clear();
        for (size_t k = 0; k < streaks.tails.size(); ++k) {
            dirty.add(raster::drawLine(fb, streaks.tails[k], streaks.heads[k], background));
        }
        for (size_t k = 0; k < streaks.tails.size(); ++k) {
            platform::Colour colour;
            raster::colourOf(streaks.colours[k], colour);
            dirty.add(raster::drawLine(fb, streaks.tails[k], streaks.heads[k], colour));
        }
        benchmark::DoNotOptimize(fb.pels.data());
        benchmark::DoNotOptimize(dirty.count());
    }
}
BENCHMARK(BM_DotsStreakFrame);

// The two halves of that frame apart: the 100 lines alone, then the 100
// boxes they report added to a cleared dirty region.
void BM_DotsStreakFrameLinesOnly(benchmark::State& state) {
    Framebuffer fb = makeClient();
    const Streaks<50> streaks = makeStreaks<50>();
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            const platform::Colour colour = platform::paletteColour(pass == 0 ? 0 : 1);
            for (size_t k = 0; k < streaks.tails.size(); ++k) {
                benchmark::DoNotOptimize(
                    raster::drawLine(fb, streaks.tails[k], streaks.heads[k], colour));
            }
        }
        benchmark::DoNotOptimize(fb.pels.data());
    }
}
BENCHMARK(BM_DotsStreakFrameLinesOnly);

void BM_DotsStreakFrameDirtyRegionOnly(benchmark::State& state) {
    Framebuffer fb = makeClient();
    const Streaks<50> streaks = makeStreaks<50>();
    std::array<platform::Rect, 50> boxes{};
    for (size_t k = 0; k < boxes.size(); ++k) {
        boxes[k] = raster::drawLine(fb, streaks.tails[k], streaks.heads[k], platform::Colour{});
    }
    DirtyRegion dirty;
    for (auto _ : state) {
        dirty.clear();
        for (int pass = 0; pass < 2; ++pass) {
            for (const platform::Rect& box : boxes) dirty.add(box);
        }
        benchmark::DoNotOptimize(dirty.count());
    }
}
BENCHMARK(BM_DotsStreakFrameDirtyRegionOnly);

// The dirty region of a frame of quorvel-dots' alternate mode: 50 single
// pels erased and 50 drawn a pel or two further out, more rectangles than
// the region keeps, so that most adds merge into the cheapest kept one.
void BM_DotsAlternateFrameDirtyRegionOnly(benchmark::State& state) {
    const Streaks<50> streaks = makeStreaks<50>();
    std::array<platform::Rect, 100> boxes{};
    for (size_t k = 0; k < 50; ++k) {
        const POINTL p = streaks.tails[k];
        const POINTL q{p.x + (streaks.heads[k].x - p.x) / 8, p.y + (streaks.heads[k].y - p.y) / 8};
        boxes[k] = platform::Rect{p.x, p.y, p.x + 1, p.y + 1};
        boxes[50 + k] = platform::Rect{q.x, q.y, q.x + 1, q.y + 1};
    }
    DirtyRegion dirty;
    for (auto _ : state) {
        dirty.clear();
        for (const platform::Rect& box : boxes) dirty.add(box);
        benchmark::DoNotOptimize(dirty.count());
    }
}
BENCHMARK(BM_DotsAlternateFrameDirtyRegionOnly);

// One frame of quorvel-labels in the alternate mode: 15 labels and markers
// erased and drawn.
void BM_LabelsAlternateFrame(benchmark::State& state) {
    Framebuffer fb = makeClient();
    const Streaks<15> streaks = makeStreaks<15>();
    std::array<char[12], 15> labels{};
    std::array<LONG, 15> lengths{};
    for (size_t k = 0; k < labels.size(); ++k) {
        lengths[k] = std::snprintf(labels[k], sizeof labels[k], "%d", static_cast<int>(k + 1));
    }
    DirtyRegion dirty;
    for (auto _ : state) {
        dirty.clear();
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t k = 0; k < labels.size(); ++k) {
                const platform::Colour colour = platform::paletteColour(pass == 0 ? 0 : 1);
                dirty.add(raster::drawString(fb, streaks.tails[k], labels[k], lengths[k], colour));
                dirty.add(raster::drawMarker(fb, streaks.tails[k], MARKSYM_SMALLCIRCLE, colour));
            }
        }
        benchmark::DoNotOptimize(fb.pels.data());
        benchmark::DoNotOptimize(dirty.count());
    }
}
BENCHMARK(BM_LabelsAlternateFrame);

// A streak after the window has shrunk a long way: tens of thousands of pels
// long, nearly all of them outside the client.
void BM_LongLineMostlyOutside(benchmark::State& state) {
    Framebuffer fb = makeClient();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            raster::drawLine(fb, {-30000, -20000}, {65545, 60000}, platform::paletteColour(1)));
    }
}
BENCHMARK(BM_LongLineMostlyOutside);

}  // namespace
