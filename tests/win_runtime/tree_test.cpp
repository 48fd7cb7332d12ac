// The red-black tree steps that the board-model Windows build supplies in
// place of the standard library's (platform/win_runtime/tree.cpp). Compiled
// into this test, they also serve every std::map and std::set the test uses.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win_runtime/tree.cpp"

namespace {

// Checks the red-black rules below node and returns its black height.
int BlackHeight(const std::_Rb_tree_node_base* node, const std::_Rb_tree_node_base* parent) {
    if (node == nullptr) {
        return 1;
    }
    EXPECT_EQ(node->_M_parent, parent);
    if (node->_M_color == std::_S_red) {
        EXPECT_FALSE(node->_M_left != nullptr && node->_M_left->_M_color == std::_S_red);
        EXPECT_FALSE(node->_M_right != nullptr && node->_M_right->_M_color == std::_S_red);
    }
    int left = BlackHeight(node->_M_left, node);
    int right = BlackHeight(node->_M_right, node);
    EXPECT_EQ(left, right);
    return left + (node->_M_color == std::_S_black ? 1 : 0);
}

struct KeyNode : std::_Rb_tree_node_base {
    int key = 0;
};

int Key(const std::_Rb_tree_node_base* node) {
    return static_cast<const KeyNode*>(node)->key;
}

// A tree as the containers lay it out: an empty one is a red header whose
// left and right are itself.
struct Tree {
    std::_Rb_tree_node_base header;
    Tree() {
        header._M_color = std::_S_red;
        header._M_parent = nullptr;
        header._M_left = &header;
        header._M_right = &header;
    }
    void Insert(KeyNode* node) {
        std::_Rb_tree_node_base* parent = &header;
        std::_Rb_tree_node_base* x = header._M_parent;
        bool left = true;
        while (x != nullptr) {
            parent = x;
            left = node->key < Key(x);
            x = left ? x->_M_left : x->_M_right;
        }
        std::_Rb_tree_insert_and_rebalance(left, node, parent, header);
    }
};

TEST(WindowsTreeTest, InsertsKeepTheTreeBalancedAndOrdered) {
    std::mt19937 random(7);
    for (int round = 0; round < 30; round++) {
        int count = 1 + round * 23;
        std::vector<KeyNode> nodes(count);
        std::vector<int> keys;
        Tree tree;
        for (int i = 0; i < count; i++) {
            // Ascending, descending and random orders reach every rotation.
            nodes[i].key = round % 3 == 0   ? i
                           : round % 3 == 1 ? -i
                                            : static_cast<int>(random() % 1000);
            tree.Insert(&nodes[i]);
            keys.push_back(nodes[i].key);
            ASSERT_EQ(tree.header._M_parent->_M_color, std::_S_black);
            BlackHeight(tree.header._M_parent, &tree.header);
            ASSERT_FALSE(HasFailure()) << "after inserting " << nodes[i].key << ", round " << round;
        }
        std::stable_sort(keys.begin(), keys.end());
        ASSERT_EQ(Key(tree.header._M_left), keys.front());
        ASSERT_EQ(Key(tree.header._M_right), keys.back());
        // Forward with increment from the leftmost node, backward with
        // decrement from the header (end()).
        std::vector<int> forward;
        for (auto* x = tree.header._M_left; x != &tree.header; x = std::_Rb_tree_increment(x)) {
            forward.push_back(Key(x));
        }
        ASSERT_EQ(forward, keys);
        std::vector<int> backward;
        for (auto* x = std::_Rb_tree_decrement(&tree.header); backward.size() < keys.size();
             x = std::_Rb_tree_decrement(x)) {
            backward.push_back(Key(x));
        }
        std::reverse(backward.begin(), backward.end());
        ASSERT_EQ(backward, keys);
    }
}

TEST(WindowsTreeTest, AMapOfTwoLetterCodesFindsAndReplacesItsEntries) {
    std::map<std::string, int> replies;
    const char* codes[] = {"IC", "MS", "BV", "ID", "VG"};
    for (int i = 0; i < 5; i++) {
        replies[codes[i]] = i;
    }
    replies["ID"] = 42;
    EXPECT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies.at("ID"), 42);
    EXPECT_EQ(replies.find("XX"), replies.end());
    std::vector<std::string> order;
    for (const auto& entry : replies) {
        order.push_back(entry.first);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"BV", "IC", "ID", "MS", "VG"}));
}

} // namespace
