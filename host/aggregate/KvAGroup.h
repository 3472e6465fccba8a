// The statistics of one category of an aggregation: per statistic column the sum of the
// values and the number of items added, over all counted cases and over the selected ones,
// plus the sums of an optional integer and an optional floating field.
#pragma once

#include <string>
#include <vector>

class KvAGroup {
public:
    KvAGroup() = default;

    // The view's calculated-measure option, read by whoever shows the group.
    void SetAggOp(int* option) noexcept { option_ = option; }
    int* AggOp() const noexcept { return option_; }

    // Sizes the group for `m` statistic columns, all empty.
    void NumStatistics(int m);
    // Empties the group for `m` statistic columns, keeping its label.
    void Reset(int m);
    int Statistics() const noexcept { return static_cast<int>(columns_.size()); }

    void AddItem(int statistic, double value, int selected) noexcept {
        Column& c = columns_[static_cast<std::size_t>(statistic)];
        c.sum[0] += value;
        c.items[0] += 1;
        if (selected != 0) {
            c.sum[1] += value;
            c.items[1] += 1;
        }
    }
    void AddInteger(double value, bool selected) noexcept {
        intSum_[0] += value;
        if (selected) {
            intSum_[1] += value;
        }
    }
    void AddFloating(double value, bool selected) noexcept {
        floatSum_[0] += value;
        if (selected) {
            floatSum_[1] += value;
        }
    }
    // Totals every statistic column into the group's size.
    void MakeCounts() noexcept;
    KvAGroup& operator+=(const KvAGroup& other);

    double Sum(int statistic, bool selected) const noexcept {
        return columns_[static_cast<std::size_t>(statistic)].sum[selected ? 1 : 0];
    }
    long long Items(int statistic, bool selected) const noexcept {
        return columns_[static_cast<std::size_t>(statistic)].items[selected ? 1 : 0];
    }
    double IntegerSum(bool selected) const noexcept { return intSum_[selected ? 1 : 0]; }
    double FloatingSum(bool selected) const noexcept { return floatSum_[selected ? 1 : 0]; }
    // The sum over every statistic column, as of the last MakeCounts.
    double Total(bool selected) const noexcept { return total_[selected ? 1 : 0]; }

    const std::string& Label() const noexcept { return label_; }
    void SetLabel(std::string label) { label_ = std::move(label); }
    int Index() const noexcept { return index_; }
    void SetIndex(int index) noexcept { index_ = index; }

private:
    struct Column {
        double sum[2] = {0.0, 0.0};
        long long items[2] = {0, 0};
    };
    std::vector<Column> columns_;
    double intSum_[2] = {0.0, 0.0};
    double floatSum_[2] = {0.0, 0.0};
    double total_[2] = {0.0, 0.0};
    int* option_ = nullptr;
    std::string label_;
    int index_ = -1;
};
