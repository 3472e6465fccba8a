// The tree must stay a balanced search tree through any mix of insertions, immediate
// deletions, marked deletions and their processing.
#include "containers/KvSet.h"
#include "containers/KvSetIterator.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// Totals gathered by one walk: the nodes, the live ones, whether any rule failed, and the live
// keys in order.
struct TreeCheck {
    int nodes = 0;
    int live = 0;
    bool ok = true;
    std::vector<int> liveKeys;
};

// Answers the subtree's height; records faults in `check`.
int walk(const KvSetNodeBase* node, const KvSetNodeBase* parent, TreeCheck& check, const int* low,
         const int* high) {
    if (!node) {
        return 0;
    }
    const int key = static_cast<const KvSetNode<int>*>(node)->key;
    // Keys must lie strictly between the bounds set by the ancestors, so a duplicate key fails
    // too; a faulty node stops the descent below it.
    if (node->parent != parent || (low && key <= *low) || (high && key >= *high)) {
        check.ok = false;
        return 0;
    }
    const int leftHeight = walk(node->left, node, check, low, &key);
    ++check.nodes;
    if (!node->deleted) {
        ++check.live;
        check.liveKeys.push_back(key);
    }
    const int rightHeight = walk(node->right, node, check, &key, high);
    if (node->balance != rightHeight - leftHeight || std::abs(rightHeight - leftHeight) > 1) {
        check.ok = false;
    }
    return 1 + std::max(leftHeight, rightHeight);
}

void expectSound(const KvSet<int>& set, const std::set<int>& model) {
    TreeCheck check;
    walk(set.root(), nullptr, check, nullptr, nullptr);
    ASSERT_TRUE(check.ok) << "order, parent links or balance are wrong";
    // NodeCount includes nodes marked deleted while Count covers only live ones, and the live keys
    // must match the model in order.
    EXPECT_EQ(check.nodes, set.NodeCount());
    EXPECT_EQ(check.live, set.Count());
    EXPECT_EQ(check.liveKeys, std::vector<int>(model.begin(), model.end()));
}

TEST(KvSetBalance, RandomInsertionsAndDeletionsKeepTheTreeSound) {
    // A fixed seed makes the 20000 steps repeat exactly; half the steps insert, four in ten
    // delete, and the rest create or drop the single iterator, so deletions switch between
    // immediate and marked.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> key(0, 400);
    std::uniform_int_distribution<int> action(0, 9);
    KvSet<int> set;
    std::set<int> model;
    std::unique_ptr<KvSetIterator<int>> iterator;
    for (int step = 0; step < 20000; ++step) {
        const int k = key(rng);
        const int a = action(rng);
        if (a < 5) {
            const bool isNew = !model.contains(k);
            const int result = set.Insert(k);
            // Insert answers nonzero for a new key and also when it revived a key marked deleted
            // behind the iterator, which sets KvSetBase::undeleted.
            EXPECT_EQ(result != 0, isNew || KvSetBase::undeleted != 0);
            model.insert(k);
        } else if (a < 9) {
            EXPECT_EQ(set.Delete(k), model.erase(k) == 1);
        } else if (iterator) {
            iterator.reset(); // the only iterator: marked nodes go now
        } else {
            iterator = std::make_unique<KvSetIterator<int>>(set);
        }
        if (step % 97 == 0) {
            expectSound(set, model);
        }
    }
    iterator.reset();
    expectSound(set, model);
    // With no iterator left the marked nodes are gone, so the node count equals the number of
    // model keys.
    EXPECT_EQ(set.NodeCount(), static_cast<int>(model.size()));
}

TEST(KvSetBalance, AMillionSortedKeysGiveALogarithmicTree) {
    constexpr int n = 1000000;
    KvSet<int> set;
    for (int k = 0; k < n; ++k) {
        set.Insert(k);
    }
    TreeCheck check;
    const int height = walk(set.root(), nullptr, check, nullptr, nullptr);
    EXPECT_TRUE(check.ok);
    EXPECT_EQ(check.live, n);
    // An AVL tree is at most about 1.44 log2(n) high.
    EXPECT_LE(height, static_cast<int>(1.45 * std::log2(n)) + 2);
}

TEST(KvSetBalance, DescendingKeysAndDeletingHalfStayBalanced) {
    KvSet<int> set;
    std::set<int> model;
    for (int k = 5000; k > 0; --k) {
        set.Insert(k);
        model.insert(k);
    }
    for (int k = 1; k <= 5000; k += 2) {
        set.Delete(k);
        model.erase(k);
    }
    expectSound(set, model);
}

} // namespace
