// The one list of the player-ship library: compartments, their neighbours, systems and
// occupants, the command list and the check list. The walking cursor lives in the list head,
// so a list has one walk at a time; an owning list deletes its items when they leave it.
#pragma once
#include <cstdint>

// How an owning list deletes an item; specialise it for items with their own way to go
// (compartments destroy themselves through a virtual call).
template <class T>
struct ListItemDelete {
  void operator()(T* item) const { delete item; }
};

template <class T>
class LinkedList {
 public:
  struct Link {
    T* item;
    Link* next;
    Link* previous;
  };

  // All fields zero: the list owns its items.
  LinkedList() = default;
  ~LinkedList() { Clear(); }
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;

  // An empty list with the given ownership flag (non-zero: items are only referred to).
  void Init(int16_t no_delete_flag) {
    Clear();
    no_delete = no_delete_flag;
  }

  void Rewind() { current = first; }
  int AtEnd() const { return current == nullptr ? 1 : 0; }
  T* Current() const { return current ? current->item : nullptr; }

  // Steps the cursor; from the end it starts again at the first link.
  T* Next() {
    current = current ? current->next : first;
    return current ? current->item : nullptr;
  }

  uint16_t Count() const { return count; }
  int16_t NoDelete() const { return no_delete; }

  // A walk of its own that leaves the cursor alone, so walks may nest; the list must not
  // change while it runs.
  class Walk {
   public:
    explicit Walk(const Link* link) : link_(link) {}
    T* operator*() const { return link_->item; }
    Walk& operator++() {
      link_ = link_->next;
      return *this;
    }
    bool operator!=(const Walk& other) const { return link_ != other.link_; }

   private:
    const Link* link_;
  };
  Walk begin() const { return Walk(first); }
  Walk end() const { return Walk(nullptr); }

  // The item of the n-th link (0-based), or null; the cursor stays where it is.
  T* ItemAt(int n) const {
    if (n < 0) return nullptr;
    Link* link = first;
    while (link && n > 0) {
      link = link->next;
      --n;
    }
    return link ? link->item : nullptr;
  }

  void Append(T* item) {
    Link* link = new Link{item, nullptr, last};
    if (last) last->next = link;
    else first = link;
    last = link;
    current = link;
    ++count;
  }

  void Prepend(T* item) {
    if (!first) {
      Append(item);
      return;
    }
    Link* link = new Link{item, first, nullptr};
    first->previous = link;
    first = link;
    ++count;
  }

  // Takes off the first link holding the item. A cursor standing on it moves on to the
  // next link, so a walk that removes as it goes never touches a freed link.
  void Remove(T* item) {
    for (Link* link = first; link; link = link->next) {
      if (link->item == item) {
        if (current == link) current = link->next;
        Drop(link);
        return;
      }
    }
  }

  // Takes off the link under the cursor; the cursor moves to its successor.
  void RemoveCurrent() {
    if (!current) return;
    Link* link = current;
    current = link->next;
    Drop(link);
  }

  void Clear() {
    Link* link = first;
    first = nullptr;
    last = nullptr;
    current = nullptr;
    count = 0;
    while (link) {
      Link* next = link->next;
      if (!no_delete) ListItemDelete<T>()(link->item);
      delete link;
      link = next;
    }
  }

 private:
  void Drop(Link* link) {
    if (link->previous) link->previous->next = link->next;
    else first = link->next;
    if (link->next) link->next->previous = link->previous;
    else last = link->previous;
    if (!no_delete) ListItemDelete<T>()(link->item);
    delete link;
    --count;
  }

  Link* first = nullptr;
  Link* last = nullptr;     // so that appending to a long list costs no walk
  Link* current = nullptr;  // the walking cursor; null at the end
  uint16_t count = 0;
  int16_t no_delete = 0;
};
