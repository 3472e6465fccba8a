// Linked brushing as a hand does it: two scatter plots of one generated table in headless
// windows of 640 x 480, driven by mouse and key messages through the window procedures,
// every window painted until its picture is complete after each step. It times a rubber
// band's corner moving, one move of a circular brush (selection, notices and both pictures),
// the release, one undo, and reads the heap the undo history holds after a stroke of 100
// brush moves.
//
// bench-brush [ROWS...]   (default 1000000 10000000); BRUSH_MOVES sets the timed moves.
#include "host/pool/CKvDataPoolClient.h"
#include "host/pool/KvSession.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHandler.h"
#include "scatter/KvScatter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Scatter = KvScatter<double, double>;
constexpr int kWidth = 640;
constexpr int kHeight = 480;

class BenchScatter : public Scatter, public WindowHandler {
public:
    BenchScatter(KvTable* table, const char* x, const char* y)
        : Scatter("Scatter", nullptr, {table->FindField(x), table->FindField(y)}, 0) {
        SetWindowHandle(CreateWindow(this, "scatter", WS_VISIBLE, 0, 0, kWidth, kHeight));
        Layout();
    }
    ~BenchScatter() override { DestroyWindow(WindowHandle()); }

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_PAINT) {
            Paint();
            return 0;
        }
        if (message == WM_SIZE) {
            Layout();
            return 0;
        }
        if (HandleMessage(message, wParam, lParam)) {
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
};

KvTable* generatedTable(CKvDataPoolClient& pool, int n) {
    std::mt19937 random(20261213);
    std::normal_distribution<double> value(0, 1);
    KvLoadedTable t;
    t.name = "brush" + std::to_string(n);
    t.rows = n;
    std::vector<KvLoadedColumn> columns(4);
    const char* names[] = {"a", "b", "c", "d"};
    for (std::size_t c = 0; c < columns.size(); ++c) {
        columns[c].name = names[c];
        columns[c].type = KvDatatypeReal;
        columns[c].reals.reserve(static_cast<std::size_t>(n));
    }
    for (int i = 0; i < n; ++i) {
        const double a = value(random);
        const double b = 0.6 * a + value(random);
        columns[0].reals.push_back(a);
        columns[1].reals.push_back(b);
        columns[2].reals.push_back(value(random));
        columns[3].reals.push_back(0.3 * b + value(random));
    }
    t.columns = std::move(columns);
    return pool.Adopt(std::move(t));
}

LPARAM at(int x, int y) {
    return MAKELPARAM(x, y);
}

double heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double millisecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Every window's pending messages, paints included, until the pictures are complete.
void settle() {
    PumpPendingMessages();
}

void send(BenchScatter& view, UINT message, WPARAM keys, int x, int y) {
    SendMessage(view.WindowHandle(), message, keys, at(x, y));
}

// One point of the plot's area for step i of a stroke that goes to and fro across it.
int strokeX(const BenchScatter& view, int i) {
    const int span = view.plotRight - view.plotLeft - 60;
    const int phase = (i * 3) % (2 * span);
    return view.plotLeft + 30 + (phase < span ? phase : 2 * span - phase);
}

void measure(int n, int moves) {
    CKvDataPoolClient pool;
    KvTable* table = generatedTable(pool, n);
    BenchScatter first(table, "a", "b");
    BenchScatter second(table, "c", "d");
    settle();
    KvSession::Default()->ClearHistory();
    const int midY = (first.plotTop + first.plotBottom) / 2;

    // A rubber band: press, pass the drag threshold, then time its corner moving.
    first.selectorShape = KvSelector::Rectangle;
    send(first, WM_LBUTTONDOWN, MK_LBUTTON, first.plotLeft + 20, first.plotTop + 20);
    send(first, WM_MOUSEMOVE, MK_LBUTTON, first.plotLeft + 40, first.plotTop + 40);
    settle();
    std::vector<double> band;
    for (int i = 0; i < moves; ++i) {
        band.push_back(millisecondsOf([&] {
            send(first, WM_MOUSEMOVE, MK_LBUTTON, first.plotLeft + 60 + i % 100, midY + i % 50);
            settle();
        }));
    }
    const double bandRelease = millisecondsOf([&] {
        send(first, WM_LBUTTONUP, 0, first.plotLeft + 60, midY);
        settle();
    });

    // A circular brush: each move selects what lies under it.
    first.selectorShape = KvSelector::CircleBrush;
    const double before = heapInUse();
    send(first, WM_LBUTTONDOWN, MK_LBUTTON, strokeX(first, 0), midY);
    settle();
    std::vector<double> brush;
    for (int i = 1; i <= 100; ++i) {
        const double ms = millisecondsOf([&] {
            send(first, WM_MOUSEMOVE, MK_LBUTTON, strokeX(first, i), midY + (i % 7) - 3);
            settle();
        });
        if (i <= moves) {
            brush.push_back(ms);
        }
    }
    const double undoBytes = heapInUse() - before;
    const double release = millisecondsOf([&] {
        send(first, WM_LBUTTONUP, 0, strokeX(first, 100), midY);
        settle();
    });
    const int selected = table->SelectedCount();
    const double undo = millisecondsOf([&] {
        KvSession::Default()->Undo();
        settle();
    });

    std::printf("%10d  %12.2f  %12.2f  %12.2f  %10.2f  %12.3f  %9d\n", n, median(band),
                median(brush), release, undo, undoBytes / n, selected);
    std::printf("%10s  (rubber-band release %.2f ms)\n", "", bandRelease);
    KvSession::Default()->ClearHistory();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {1'000'000, 10'000'000};
    }
    const char* movesText = std::getenv("BRUSH_MOVES");
    const int moves = std::clamp(movesText ? std::atoi(movesText) : 20, 1, 100);
    std::printf("%10s  %12s  %12s  %12s  %10s  %12s  %9s\n", "rows", "band ms", "brush ms",
                "release ms", "undo ms", "undo B/row", "selected");
    for (int n : sizes) {
        if (n > 0) {
            measure(n, moves);
        }
    }
    return 0;
}
