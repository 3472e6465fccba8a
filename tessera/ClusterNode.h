// One node of a clustering tree: a leaf stands for one item, an inner node for the group its
// two children merged into. Children are indices into the tree's node list.
#pragma once

struct ClusterNode {
    int leaf = -1; // the item of a leaf; -1 for an inner node
    int left = -1;
    int right = -1;
};
