// SPDX-License-Identifier: MIT
// The framebuffer's written pels: every figure notes each pel it writes,
// once, and the list is complete only while it holds all of them.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "canvas.h"
#include "platform/graphics/raster.h"

namespace {

using namespace raster_test;
using platform::Framebuffer;
using platform::WrittenPels;
namespace raster = platform::raster;

constexpr LONG WIDTH = 23;
constexpr LONG HEIGHT = 17;

std::vector<Pel> noted(const Framebuffer& fb) {
    std::vector<Pel> pels;
    for (size_t i = 0; i < fb.written.size(); ++i) {
        pels.push_back(
            {WrittenPels::xOf(fb.written.entry(i)), WrittenPels::yOf(fb.written.entry(i))});
    }
    return pels;
}

// Figures of each kind at random places, many of them cut by an edge or
// wholly outside: the pels noted are exactly the pels inked, each once.
TEST(WrittenPels, EachFigureNotesEachPelItWritesOnce) {
    std::mt19937 random(11);
    // Mostly inside, some a little outside an edge.
    auto coordinate = [&random](LONG size) {
        return static_cast<LONG>(random() % static_cast<unsigned>(size + 8)) - 4;
    };
    auto far = [&random] { return static_cast<LONG>(random() % 4001) - 2000; };
    const char* const text = "Az9 #~";
    const struct {
        const char* name;
        std::function<RECTL(Framebuffer&)> draw;
    } kinds[] = {
        {"line",
         [&](Framebuffer& fb) {
             return raster::drawLine(fb, {coordinate(WIDTH), coordinate(HEIGHT)},
                                     {coordinate(WIDTH), coordinate(HEIGHT)}, INK);
         }},
        {"line from far off",
         [&](Framebuffer& fb) {
             return raster::drawLine(fb, {far(), far()}, {coordinate(WIDTH), coordinate(HEIGHT)},
                                     INK);
         }},
        {"short line",
         [&](Framebuffer& fb) {
             const POINTL a{coordinate(WIDTH), coordinate(HEIGHT)};
             const POINTL b{a.x + static_cast<LONG>(random() % 5) - 2,
                            a.y + static_cast<LONG>(random() % 5) - 2};
             return raster::drawLine(fb, a, b, INK);
         }},
        {"marker",
         [&](Framebuffer& fb) {
             const LONG symbol = random() % 2 == 0 ? MARKSYM_CROSS : MARKSYM_SMALLCIRCLE;
             return raster::drawMarker(fb, {coordinate(WIDTH), coordinate(HEIGHT)}, symbol, INK);
         }},
        {"string",
         [&](Framebuffer& fb) {
             return raster::drawString(fb, {coordinate(WIDTH), coordinate(HEIGHT)}, text,
                                       static_cast<LONG>(random() % 7), INK);
         }},
        {"pel",
         [&](Framebuffer& fb) {
             return raster::setPel(fb, {coordinate(WIDTH), coordinate(HEIGHT)}, INK);
         }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        int inkedSome = 0;
        for (int i = 0; i < 200; ++i) {
            Framebuffer fb = makeCanvas(WIDTH, HEIGHT);
            fb.written.reserve(1000);
            const RECTL box = kind.draw(fb);
            ASSERT_TRUE(fb.writtenComplete());
            const std::vector<Pel> pels = noted(fb);
            const PelSet inked = inkedPels(fb);
            EXPECT_EQ(PelSet(pels.begin(), pels.end()), inked) << picture(fb);
            EXPECT_EQ(pels.size(), inked.size()) << "a pel noted twice\n" << picture(fb);
            for (const Pel& p : pels) {
                EXPECT_TRUE(p.first >= box.xLeft && p.first < box.xRight &&
                            p.second >= box.yBottom && p.second < box.yTop);
            }
            inkedSome += inked.empty() ? 0 : 1;
        }
        EXPECT_GT(inkedSome, 60);  // the places are not all outside
    }
}

// The bound: up to the capacity the list holds every pel in order; one more
// and it is incomplete, holding the first ones, until it is cleared. What
// writes pels without noting them, and a list that keeps none, are never
// complete.
TEST(WrittenPels, TheListIsCompleteOnlyWithinItsBound) {
    constexpr size_t CAPACITY = 40;
    Framebuffer fb = makeCanvas(WIDTH, HEIGHT);
    EXPECT_FALSE(fb.writtenComplete());  // keeps none
    raster::setPel(fb, {1, 1}, INK);
    EXPECT_EQ(fb.written.size(), 0U);
    EXPECT_FALSE(fb.writtenComplete());

    fb.written.reserve(CAPACITY);
    EXPECT_TRUE(fb.writtenComplete());
    auto pelAt = [](size_t i) {
        return POINTL{static_cast<LONG>(i % WIDTH), static_cast<LONG>(i / WIDTH)};
    };
    for (size_t i = 0; i < CAPACITY; ++i) raster::setPel(fb, pelAt(i), INK);
    EXPECT_TRUE(fb.writtenComplete());
    EXPECT_EQ(fb.written.size(), CAPACITY);
    raster::setPel(fb, pelAt(CAPACITY), INK);
    EXPECT_FALSE(fb.writtenComplete());
    for (int i = 0; i < 100; ++i) raster::setPel(fb, pelAt(CAPACITY + 1), INK);
    EXPECT_FALSE(fb.writtenComplete());
    const std::vector<Pel> pels = noted(fb);
    ASSERT_EQ(pels.size(), CAPACITY);
    for (size_t i = 0; i < CAPACITY; ++i) EXPECT_EQ(pels[i], Pel(pelAt(i).x, pelAt(i).y));
    fb.written.clear();
    EXPECT_TRUE(fb.writtenComplete());
    EXPECT_EQ(fb.written.size(), 0U);

    raster::fillRect(fb, RECTL{5, 5, 2, 9}, INK);  // inverted: fills nothing
    EXPECT_TRUE(fb.writtenComplete());
    raster::fillRect(fb, RECTL{0, 0, 2, 2}, INK);
    EXPECT_FALSE(fb.writtenComplete());
    fb.written.clear();
    fb.written.markIncomplete();
    raster::setPel(fb, {2, 2}, INK);
    EXPECT_FALSE(fb.writtenComplete());
    fb.written.clear();
    EXPECT_TRUE(fb.writtenComplete());

    // Positions take 16 bits each: a larger framebuffer keeps no list.
    Framebuffer wide;
    wide.width = WrittenPels::MAX_SIDE + 1;
    wide.height = 1;
    wide.written.reserve(CAPACITY);
    EXPECT_FALSE(wide.writtenComplete());
    wide.width = WrittenPels::MAX_SIDE;
    EXPECT_TRUE(wide.writtenComplete());
}

// A line that finds the list with room for all its pels notes them in the
// order drawn; one that finds less room notes the first ones, and the list
// is then incomplete.
TEST(WrittenPels, ALineNotesItsPelsInOrderWhileTheyFit) {
    const struct {
        POINTL a, b;
    } lines[] = {{{0, 0}, {22, 5}}, {{3, 16}, {8, 0}}, {{22, 16}, {0, 9}}, {{4, 4}, {4, 4}}};
    for (const auto& line : lines) {
        SCOPED_TRACE(::testing::Message()
                     << line.a.x << "," << line.a.y << " to " << line.b.x << "," << line.b.y);
        Framebuffer all = makeCanvas(WIDTH, HEIGHT);
        all.written.reserve(100);
        raster::drawLine(all, line.a, line.b, INK);
        const std::vector<Pel> order = noted(all);
        ASSERT_FALSE(order.empty());
        for (size_t room : {order.size(), order.size() - 1, size_t{0}}) {
            Framebuffer fb = makeCanvas(WIDTH, HEIGHT);
            fb.written.reserve(room + 2);
            raster::setPel(fb, {0, 1}, INK);
            raster::setPel(fb, {1, 1}, INK);
            raster::drawLine(fb, line.a, line.b, INK);
            EXPECT_EQ(fb.writtenComplete(), room == order.size()) << "room " << room;
            const std::vector<Pel> pels = noted(fb);
            ASSERT_EQ(pels.size(), room + 2);
            EXPECT_EQ(
                std::vector<Pel>(pels.begin() + 2, pels.end()),
                std::vector<Pel>(order.begin(), order.begin() + static_cast<ptrdiff_t>(room)));
        }
    }
}

// A glyph or a marker notes its pels in one run: with room for all of them
// the list stays complete; with less, whole or cut by an edge, the list is
// incomplete from then on. The pels drawn are the same either way.
TEST(WrittenPels, AGlyphOrAMarkerNotesAllItsPelsOrLeavesTheListIncomplete) {
    const char* const twoDigits = "15";
    const struct {
        const char* name;
        std::function<RECTL(Framebuffer&)> draw;
    } figures[] = {
        {"marker",
         [](Framebuffer& fb) {
             return raster::drawMarker(fb, {8, 8}, MARKSYM_CROSS, INK);
         }},
        {"marker cut by the left and bottom edges",
         [](Framebuffer& fb) {
             return raster::drawMarker(fb, {1, 0}, MARKSYM_SMALLCIRCLE, INK);
         }},
        {"string",
         [&](Framebuffer& fb) {
             return raster::drawString(fb, {2, 3}, twoDigits, 2, INK);
         }},
        {"string cut by the right and top edges",
         [&](Framebuffer& fb) {
             return raster::drawString(fb, {12, 9}, twoDigits, 2, INK);
         }},
        {"the box of a byte outside printable ASCII",
         [](Framebuffer& fb) {
             return raster::drawString(fb, {-3, 2}, "\x01", 1, INK);
         }},
    };
    // A pel noted before the figure, so that its run starts inside the list.
    const POINTL before{22, 0};
    for (const auto& figure : figures) {
        SCOPED_TRACE(figure.name);
        Framebuffer all = makeCanvas(WIDTH, HEIGHT);
        all.written.reserve(1000);
        const PelSet figurePels = [&] {
            figure.draw(all);
            return inkedPels(all);
        }();
        ASSERT_FALSE(figurePels.empty());
        ASSERT_EQ(figurePels.count({before.x, before.y}), 0U);
        const size_t pels = figurePels.size();
        for (size_t room : {pels, pels - 1, size_t{0}}) {
            SCOPED_TRACE(::testing::Message() << "room " << room);
            Framebuffer fb = makeCanvas(WIDTH, HEIGHT);
            fb.written.reserve(room + 1);
            raster::setPel(fb, before, OTHER_INK);
            const RECTL box = figure.draw(fb);
            EXPECT_EQ(fb.writtenComplete(), room == pels);
            PelSet inked = inkedPels(fb);
            inked.erase({before.x, before.y});
            EXPECT_EQ(inked, figurePels) << picture(fb);
            expectBox(box, figurePels);
            if (fb.writtenComplete()) {
                const std::vector<Pel> list = noted(fb);
                ASSERT_EQ(list.size(), pels + 1);
                EXPECT_EQ(PelSet(list.begin() + 1, list.end()), figurePels);
            }
        }
    }
}

}  // namespace
