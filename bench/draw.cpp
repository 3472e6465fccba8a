// One million small filled circles (radius 2 or 3, random places on 800 x 600, eight
// colours) drawn as cairo paths, as stamps of ready glyph pictures, and as cairo_paint of
// the same pictures. Each iteration is one million glyphs, so its time is the time per
// million.
#include "host/draw/KvCairoCanvas.h"
#include "host/draw/KvSprite.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <numbers>
#include <random>
#include <vector>

namespace {

// The image is 800 x 600, so dot centres run from 0 to 799 across and 0 to 599 down.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Each benchmark iteration draws this many dots, and Report multiplies the iteration count by it.
constexpr int kGlyphs = 1'000'000;

struct Dot {
    int x;
    int y;
    int radius;
    KvColor color;
};

const std::array<KvColor, 8> kColors = {
    KvColor(228, 26, 28), KvColor(55, 126, 184), KvColor(77, 175, 74),   KvColor(152, 78, 163),
    KvColor(255, 127, 0), KvColor(166, 86, 40),  KvColor(247, 129, 191), KvColor(153, 153, 153)};

// The dots are built once, on the first call and before any timed loop, from a fixed seed, so all
// three benchmarks and every run draw the same million dots.
const std::vector<Dot>& Dots() {
    static const std::vector<Dot> dots = [] {
        std::mt19937 random(20261212);
        std::uniform_int_distribution<int> x(0, kWidth - 1);
        std::uniform_int_distribution<int> y(0, kHeight - 1);
        std::uniform_int_distribution<int> radius(2, 3);
        std::uniform_int_distribution<std::size_t> color(0, kColors.size() - 1);
        std::vector<Dot> made;
        made.reserve(kGlyphs);
        for (int i = 0; i < kGlyphs; ++i) {
            made.push_back({x(random), y(random), radius(random), kColors[color(random)]});
        }
        return made;
    }();
    return dots;
}

// A white 800 x 600 image and its context, for one iteration.
struct Target {
    // This runs inside each timed loop, so creating the surface and painting it white count in
    // every iteration's time, and each iteration starts from the same blank image.
    Target()
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)),
          cr(cairo_create(surface)) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    // The context is destroyed before the surface it draws on.
    ~Target() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // Copying is forbidden so that no two Targets destroy the same context and surface.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    cairo_surface_t* surface;
    cairo_t* cr;
};

void Report(benchmark::State& state) {
    // With three iterations this reports 3,000,000 items, so the rate reads as glyphs per second.
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void CairoPath(benchmark::State& state) {
    const auto& dots = Dots();
    for (auto _ : state) {
        Target target;
        for (const Dot& d : dots) {
            // Cairo takes colour parts from 0 to 1, so a part of 228 becomes 228 / 255, about
            // 0.894.
            cairo_set_source_rgb(target.cr, d.color.Red() / 255.0, d.color.Green() / 255.0,
                                 d.color.Blue() / 255.0);
            cairo_arc(target.cr, d.x, d.y, d.radius, 0, 2 * std::numbers::pi);
            cairo_fill(target.cr);
        }
        // The flush finishes pending drawing inside the iteration, so it counts in the time.
        cairo_surface_flush(target.surface);
    }
    Report(state);
}

void CanvasStamp(benchmark::State& state) {
    const auto& dots = Dots();
    for (auto _ : state) {
        Target target;
        {
            // The inner scope ends the canvas's life before the surface is flushed.
            KvCairoCanvas canvas(target.cr, kWidth, kHeight);
            for (const Dot& d : dots) {
                canvas.Stamp(KvGlyph{0, d.radius}, d.x, d.y, d.color);
            }
        }
        cairo_surface_flush(target.surface);
    }
    Report(state);
}

void SpritePaint(benchmark::State& state) {
    const auto& dots = Dots();
    for (auto _ : state) {
        Target target;
        for (const Dot& d : dots) {
            const KvSprite& sprite = KvSprite::For(KvGlyph{0, d.radius}, d.color);
            // A picture is made and destroyed for every dot, so that cost is part of this
            // benchmark's time.
            cairo_surface_t* picture = sprite.MakeSurface();
            // Moving left and up by the sprite's origin puts that point of the picture on the
            // dot's centre.
            cairo_set_source_surface(target.cr, picture, d.x - sprite.Origin(),
                                     d.y - sprite.Origin());
            cairo_paint(target.cr);
            cairo_surface_destroy(picture);
        }
        cairo_surface_flush(target.surface);
    }
    Report(state);
}

} // namespace

// Each benchmark runs exactly three iterations and reports in milliseconds.
BENCHMARK(CairoPath)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(CanvasStamp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SpritePaint)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
