// Progressive drawing: a view of very many rows draws, in each paint, as many of the last
// rows of its drawing order as fit a time budget, and asks for another paint until every row
// has been drawn. The window stays responsive however large the table is.
#pragma once

#include <chrono>
#include <functional>

class KvTiming {
public:
    using Clock = std::function<double()>; // milliseconds since some start

    // `budgetMs`: the time one paint may spend on rows.
    explicit KvTiming(int budgetMs = 200, Clock clock = {});

    // How many rows of `n` this paint draws (the last ones of the drawing order). Starts the
    // pass' clock.
    int NumberToDraw(int n);
    // The pass drew what NumberToDraw answered.
    void CompletedDraw();
    // True while the picture lacks rows: the view asks for another paint.
    bool NeedsAnotherPass() const noexcept { return drawn_ < total_; }
    // Starts over (the data or the picture changed): the next paint begins with a first pass.
    void Restart() noexcept { drawn_ = 0; }

    void SetProgressive(bool on) noexcept { progressive_ = on; }
    bool IsProgressive() const noexcept { return progressive_; }
    // Rows per millisecond measured so far.
    double Rate() const noexcept { return rate_; }

private:
    double now() const;

    int budgetMs_;
    Clock clock_;
    bool progressive_ = true;
    double rate_ = 2000.0; // a first guess: two million rows a second
    double started_ = 0.0;
    int asked_ = 0;
    int drawn_ = 0;
    int total_ = 0;
};
