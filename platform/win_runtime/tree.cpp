// The four out-of-line steps of the standard library's red-black tree
// (std::map and std::set), for the board-model build: the library's own copies
// are compiled for newer processors. Plain red-black tree algorithms over the
// node layout the <map> header declares: the header node holds the root as
// its parent, the leftmost node as its left and the rightmost as its right,
// and is the only red node whose grandparent is itself.
#include <map>

namespace {

using Node = std::_Rb_tree_node_base;

void RotateLeft(Node* x, Node*& root) {
    Node* y = x->_M_right;
    x->_M_right = y->_M_left;
    if (y->_M_left != nullptr) {
        y->_M_left->_M_parent = x;
    }
    y->_M_parent = x->_M_parent;
    if (x == root) {
        root = y;
    } else if (x == x->_M_parent->_M_left) {
        x->_M_parent->_M_left = y;
    } else {
        x->_M_parent->_M_right = y;
    }
    y->_M_left = x;
    x->_M_parent = y;
}

void RotateRight(Node* x, Node*& root) {
    Node* y = x->_M_left;
    x->_M_left = y->_M_right;
    if (y->_M_right != nullptr) {
        y->_M_right->_M_parent = x;
    }
    y->_M_parent = x->_M_parent;
    if (x == root) {
        root = y;
    } else if (x == x->_M_parent->_M_right) {
        x->_M_parent->_M_right = y;
    } else {
        x->_M_parent->_M_left = y;
    }
    y->_M_right = x;
    x->_M_parent = y;
}

bool IsRed(const Node* x) {
    return x != nullptr && x->_M_color == std::_S_red;
}

} // namespace

namespace std {

_Rb_tree_node_base* _Rb_tree_increment(_Rb_tree_node_base* x) noexcept {
    if (x->_M_right != nullptr) {
        x = x->_M_right;
        while (x->_M_left != nullptr) {
            x = x->_M_left;
        }
        return x;
    }
    Node* up = x->_M_parent;
    while (x == up->_M_right) {
        x = up;
        up = up->_M_parent;
    }
    // From the rightmost node the climb passes the root and reaches the
    // header; when the root itself is rightmost, x is then the header already.
    return x->_M_right != up ? up : x;
}

const _Rb_tree_node_base* _Rb_tree_increment(const _Rb_tree_node_base* x) noexcept {
    return _Rb_tree_increment(const_cast<_Rb_tree_node_base*>(x));
}

_Rb_tree_node_base* _Rb_tree_decrement(_Rb_tree_node_base* x) noexcept {
    if (x->_M_color == _S_red && x->_M_parent->_M_parent == x) {
        return x->_M_right; // end() steps back to the rightmost node
    }
    if (x->_M_left != nullptr) {
        x = x->_M_left;
        while (x->_M_right != nullptr) {
            x = x->_M_right;
        }
        return x;
    }
    Node* up = x->_M_parent;
    while (x == up->_M_left) {
        x = up;
        up = up->_M_parent;
    }
    return up;
}

const _Rb_tree_node_base* _Rb_tree_decrement(const _Rb_tree_node_base* x) noexcept {
    return _Rb_tree_decrement(const_cast<_Rb_tree_node_base*>(x));
}

void _Rb_tree_insert_and_rebalance(const bool insertLeft, _Rb_tree_node_base* x,
                                   _Rb_tree_node_base* parent,
                                   _Rb_tree_node_base& header) noexcept {
    Node*& root = header._M_parent;
    x->_M_parent = parent;
    x->_M_left = nullptr;
    x->_M_right = nullptr;
    x->_M_color = _S_red;

    if (insertLeft) {
        parent->_M_left = x; // also sets the leftmost when parent is the header
        if (parent == &header) {
            header._M_parent = x;
            header._M_right = x;
        } else if (parent == header._M_left) {
            header._M_left = x;
        }
    } else {
        parent->_M_right = x;
        if (parent == header._M_right) {
            header._M_right = x;
        }
    }

    while (x != root && IsRed(x->_M_parent)) {
        Node* grand = x->_M_parent->_M_parent;
        if (x->_M_parent == grand->_M_left) {
            Node* uncle = grand->_M_right;
            if (IsRed(uncle)) {
                x->_M_parent->_M_color = _S_black;
                uncle->_M_color = _S_black;
                grand->_M_color = _S_red;
                x = grand;
            } else {
                if (x == x->_M_parent->_M_right) {
                    x = x->_M_parent;
                    RotateLeft(x, root);
                }
                x->_M_parent->_M_color = _S_black;
                grand->_M_color = _S_red;
                RotateRight(grand, root);
            }
        } else {
            Node* uncle = grand->_M_left;
            if (IsRed(uncle)) {
                x->_M_parent->_M_color = _S_black;
                uncle->_M_color = _S_black;
                grand->_M_color = _S_red;
                x = grand;
            } else {
                if (x == x->_M_parent->_M_left) {
                    x = x->_M_parent;
                    RotateRight(x, root);
                }
                x->_M_parent->_M_color = _S_black;
                grand->_M_color = _S_red;
                RotateLeft(grand, root);
            }
        }
    }
    root->_M_color = _S_black;
}

} // namespace std
