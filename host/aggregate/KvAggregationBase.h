// What every category aggregation shares: the bound fields, each case's category (a dense
// code per case and group field, made once per recompute so that no pass over the cases
// looks a value up in an ordered map), one KvAGroup of statistics per category, the
// statistics split over worker threads, and the display order of the categories.
#pragma once

#include "host/aggregate/KvAGroup.h"
#include "host/threads/KvThreader.h"

#include <string>
#include <vector>

class KvTable;
class KvVariable;

class KvAggregationBase {
public:
    // The index of a value that has no category.
    static constexpr int kDefaultIndex = -1;
    // Orderings of ThisOrder.
    static constexpr int kByName = 0;
    static constexpr int kBySize = 1;
    static constexpr int kInDataOrder = 4;

    explicit KvAggregationBase(const KvTable& table);
    KvAggregationBase(const KvAggregationBase&) = delete;
    KvAggregationBase& operator=(const KvAggregationBase&) = delete;
    virtual ~KvAggregationBase();

    // The fields must belong to the table and outlive their binding.
    void ChangeGroupData(std::vector<const KvVariable*> fields);
    void ChangeWeightData(std::vector<const KvVariable*> fields);
    void ChangeAverageData(const KvVariable* field);
    void ChangeStdDevData(const KvVariable* field);
    // Whether missing values form a category of their own.
    void SetShowMissing(bool show) noexcept { showMissing_ = show; }
    bool ShowMissing() const noexcept { return showMissing_; }
    // The view's calculated-measure option, handed to every group.
    void SetAggOp(int* option) noexcept { aggOp_ = option; }
    // The label of the missing category.
    void SetMissingText(std::string text) { missingText_ = std::move(text); }
    // Numbers the categories by hashing every value, the way the quicker ones (a text
    // field's pool index, a table over a narrow range of whole numbers) must agree with.
    void HashEveryValue(bool on) noexcept { hashEveryValue_ = on; }
    bool HashesEveryValue() const noexcept { return hashEveryValue_; }

    // Rebuilds the categories (as `bins` bins of a numeric axis when `binned`) and their
    // statistics; the display order starts as the categories' own.
    void ComputeAggregations(bool binned, int bins = 1);
    // Counts the cases into the categories again, keeping the categories and the display
    // order: what a change of the selection or the weights needs, the values being the same.
    void ComputeStatistics();

    int Categories() const noexcept { return static_cast<int>(groups_.size()); }
    const KvAGroup& Group(int category) const noexcept {
        return groups_[static_cast<std::size_t>(category)];
    }
    // Statistic columns per group: one per group field, times the weight fields if any.
    int Statistics() const noexcept { return statistics_; }
    // Each case's category for group field `g`, or kDefaultIndex.
    const std::vector<int>& Codes(int g) const noexcept {
        return codes_[static_cast<std::size_t>(g)];
    }

    // Category to display position, and position to category.
    const std::vector<int>& DisplayPosition() const noexcept { return position_; }
    const std::vector<int>& DisplayOrder() const noexcept { return order_; }
    // Orders the categories by name (label), size (total over all cases, largest first) or
    // in data order (the order of their first cases), the secondary ordering breaking ties;
    // `descending` reverses.
    void ThisOrder(int primary, int secondary, bool descending);
    // Shows category order[p] at position p; `order` must list every category once.
    void ThisOrder(const std::vector<int>& order, bool descending);

    // Splits the cases [0, n) as the statistics step does: worker k of `threads` takes
    // [k·chunk, (k+1)·chunk) with chunk = floor(n / (threads+1)), the calling thread the rest.
    static int Chunk(int n, int threads) noexcept { return threads > 0 ? n / (threads + 1) : 0; }

protected:
    virtual void BuildIndex() = 0;
    virtual void BuildBins(int bins) = 0;

    const KvTable& Table() const noexcept { return table_; }
    const std::vector<const KvVariable*>& GroupFields() const noexcept { return groupFields_; }
    const std::string& MissingText() const noexcept { return missingText_; }
    // Starts `count` categories with empty groups, each case coded kDefaultIndex.
    void ResetCategories(int count);
    // The first case of each category (or -1), for the order in data order.
    void SetFirstCases(std::vector<int> firstCases) { firstCases_ = std::move(firstCases); }
    KvAGroup& MutableGroup(int category) noexcept {
        return groups_[static_cast<std::size_t>(category)];
    }
    std::vector<int>& MutableCodes(int g) noexcept { return codes_[static_cast<std::size_t>(g)]; }

private:
    void computeStatistics();
    std::vector<KvAGroup> freshGroups() const;
    void makeIdentityOrder();

    const KvTable& table_;
    std::vector<const KvVariable*> groupFields_;
    std::vector<const KvVariable*> weightFields_;
    const KvVariable* averageField_ = nullptr;
    const KvVariable* stdDevField_ = nullptr;
    bool showMissing_ = false;
    bool hashEveryValue_ = false;
    int* aggOp_ = nullptr;
    std::string missingText_;
    int statistics_ = 0;
    std::vector<std::vector<int>> codes_;
    std::vector<KvAGroup> groups_;
    std::vector<int> firstCases_;
    std::vector<int> order_;
    std::vector<int> position_;
    KvThreader threader_;
};
