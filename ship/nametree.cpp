// Location name tree. The tree is unbalanced and its shape follows the file order, so a
// sorted file makes it a chain: every walk is a loop, never a recursion, to keep a long
// database from exhausting the stack.
#include "nametree.h"

#include <vector>

NameTree::~NameTree() {
  std::vector<std::unique_ptr<NameTree>> pending;
  if (left_) pending.push_back(std::move(left_));
  if (right_) pending.push_back(std::move(right_));
  while (!pending.empty()) {
    std::unique_ptr<NameTree> node = std::move(pending.back());
    pending.pop_back();
    if (node->left_) pending.push_back(std::move(node->left_));
    if (node->right_) pending.push_back(std::move(node->right_));
  }
}

void NameTree::Insert(const char* name, uint16_t key) {
  NameTree* node = this;
  while (node->name_) {
    std::unique_ptr<NameTree>& next = key < node->key_ ? node->left_ : node->right_;
    if (!next) next = std::make_unique<NameTree>();
    node = next.get();
  }
  node->name_ = name;
  node->key_ = key;
}

const char* NameTree::Lookup(uint16_t key) const {
  const NameTree* node = this;
  while (node && node->name_) {
    if (key == node->key_) return node->name_;
    node = key < node->key_ ? node->left_.get() : node->right_.get();
  }
  return "UNKNOWN";
}
