// Interim doubly linked list of the player-ship library: the collections of compartments,
// their neighbours, systems and occupants, and the command and check lists. Same interface
// as the real list (walking cursor in the head, owning or not); replaced when it is built.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class LinkedList {
 public:
  LinkedList() = default;
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;
  ~LinkedList() { Clear(); }

  void Init(int16_t no_delete) {
    Clear();
    no_delete_ = no_delete;
  }
  void Rewind() { current_ = 0; }
  int AtEnd() const { return current_ >= items_.size() ? 1 : 0; }
  T* Current() const { return current_ < items_.size() ? items_[current_] : nullptr; }
  T* Next() {
    current_ = current_ >= items_.size() ? 0 : current_ + 1;
    return Current();
  }
  uint16_t Count() const { return static_cast<uint16_t>(items_.size()); }
  T* ItemAt(int n) const {
    return n >= 0 && static_cast<size_t>(n) < items_.size() ? items_[n] : nullptr;
  }
  void Append(T* item) {
    items_.push_back(item);
    current_ = items_.size() - 1;
  }
  void Prepend(T* item) {
    if (items_.empty()) {
      Append(item);
      return;
    }
    items_.insert(items_.begin(), item);
    if (current_ < items_.size() - 1) ++current_;
  }
  void Remove(T* item) {
    for (size_t i = 0; i < items_.size(); ++i) {
      if (items_[i] != item) continue;
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      if (current_ > i && current_ != kNone) --current_;
      if (!no_delete_) delete item;
      return;
    }
  }
  void Clear() {
    std::vector<T*> items;
    items.swap(items_);
    current_ = kNone;
    if (!no_delete_)
      for (T* item : items) delete item;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<T*> items_;
  size_t current_ = kNone;
  int16_t no_delete_ = 0;
};
