#include <gtest/gtest.h>

#include <vector>

#include "ship/linkedlist.h"

namespace {

// Counts the live items so owning and non-owning lists can be told apart.
struct Counted {
  static int alive;
  int value;
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() { --alive; }
};
int Counted::alive = 0;

using List = LinkedList<Counted>;

std::vector<int> walk(List& list) {
  std::vector<int> out;
  for (list.Rewind(); !list.AtEnd(); list.Next()) out.push_back(list.Current()->value);
  return out;
}

class ListTest : public ::testing::Test {
 protected:
  void SetUp() override { Counted::alive = 0; }
  void TearDown() override { EXPECT_EQ(Counted::alive, 0); }
};

}  // namespace

TEST_F(ListTest, CursorWalkEndsAtNoneAndStartsAgain) {
  List list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.AtEnd());
  EXPECT_EQ(list.Next(), nullptr);  // empty: from none to first, which is none
  for (int i = 1; i <= 3; ++i) list.Append(new Counted(i));
  EXPECT_EQ(list.Current()->value, 3);  // Append leaves the cursor on the new link
  EXPECT_EQ(walk(list), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(list.AtEnd());
  EXPECT_EQ(list.Next()->value, 1);  // from the end a Next starts at the first link
  EXPECT_EQ(list.Next()->value, 2);
  EXPECT_EQ(list.Next()->value, 3);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_TRUE(list.AtEnd());
}

TEST_F(ListTest, ItemAtCountsFromFirstWithoutMovingTheCursor) {
  List list;
  EXPECT_EQ(list.ItemAt(0), nullptr);
  for (int i = 0; i < 3; ++i) list.Append(new Counted(i * 10));
  list.Rewind();
  list.Next();
  EXPECT_EQ(list.ItemAt(0)->value, 0);
  EXPECT_EQ(list.ItemAt(2)->value, 20);
  EXPECT_EQ(list.ItemAt(3), nullptr);
  EXPECT_EQ(list.ItemAt(-1), nullptr);
  EXPECT_EQ(list.Current()->value, 10);
}

TEST_F(ListTest, PrependPutsAtHeadAndKeepsCursor) {
  List list;
  list.Prepend(new Counted(2));  // into an empty list: as Append
  EXPECT_EQ(list.Current()->value, 2);
  list.Prepend(new Counted(1));
  EXPECT_EQ(list.Current()->value, 2);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(walk(list), (std::vector<int>{1, 2}));
}

TEST_F(ListTest, RemoveFirstMiddleLastAndOnly) {
  struct Case {
    int remove;  // index of the link to remove
    std::vector<int> left;
  } cases[] = {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}};
  for (const Case& c : cases) {
    List list;
    std::vector<Counted*> items;
    for (int i = 0; i < 3; ++i) {
      items.push_back(new Counted(i));
      list.Append(items.back());
    }
    list.Remove(items[c.remove]);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(walk(list), c.left);
    EXPECT_EQ(Counted::alive, 2);  // an owning list deletes what it removes
  }
  List list;
  Counted outsider(9);
  list.Append(new Counted(1));
  list.Remove(&outsider);  // not in the list: nothing happens
  EXPECT_EQ(list.Count(), 1);
  list.Remove(list.ItemAt(0));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(list.AtEnd());
  EXPECT_EQ(list.ItemAt(0), nullptr);
}

TEST_F(ListTest, RemovingTheLinkUnderTheCursorMovesTheCursorOn) {
  List list;
  for (int i = 0; i < 4; ++i) list.Append(new Counted(i));
  // A walk that removes the odd items as it passes them still sees every item once.
  std::vector<int> seen;
  list.Rewind();
  while (!list.AtEnd()) {
    Counted* c = list.Current();
    seen.push_back(c->value);
    if (c->value % 2) list.Remove(c);
    else list.Next();
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(walk(list), (std::vector<int>{0, 2}));
}

TEST_F(ListTest, RemoveCurrentOnMiddleLastAndOnlyLink) {
  List list;
  for (int i = 0; i < 3; ++i) list.Append(new Counted(i));
  list.Rewind();
  list.Next();
  list.RemoveCurrent();  // middle: cursor moves to its successor
  EXPECT_EQ(list.Current()->value, 2);
  list.RemoveCurrent();  // last: cursor becomes none
  EXPECT_TRUE(list.AtEnd());
  list.RemoveCurrent();  // at none: nothing
  EXPECT_EQ(list.Count(), 1);
  list.Rewind();
  list.RemoveCurrent();  // the only link: the list is empty
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.ItemAt(0), nullptr);
  EXPECT_TRUE(list.AtEnd());
  list.Append(new Counted(5));  // and usable again
  EXPECT_EQ(walk(list), (std::vector<int>{5}));
}

TEST_F(ListTest, OwningClearDeletesNonOwningClearKeeps) {
  {
    List owning;
    for (int i = 0; i < 5; ++i) owning.Append(new Counted(i));
    owning.Clear();
    EXPECT_EQ(owning.Count(), 0);
    EXPECT_TRUE(owning.AtEnd());
    EXPECT_EQ(Counted::alive, 0);
  }
  std::vector<Counted> items;
  items.reserve(3);
  for (int i = 0; i < 3; ++i) items.emplace_back(i);
  {
    List referring;
    referring.Init(1);
    for (Counted& c : items) referring.Append(&c);
    referring.Remove(&items[1]);
    referring.Clear();
    EXPECT_EQ(Counted::alive, 3);
    for (Counted& c : items) referring.Append(&c);
  }  // destruction clears without deleting either
  EXPECT_EQ(Counted::alive, 3);
  items.clear();
}

namespace {
struct Node {
  static int destroyed;
  void Destroy(int) {
    ++destroyed;
    delete this;
  }
};
int Node::destroyed = 0;
}  // namespace

template <>
struct ListItemDelete<Node> {
  void operator()(Node* n) const { n->Destroy(1); }
};

TEST_F(ListTest, OwningListUsesTheItemsOwnDeletion) {
  Node::destroyed = 0;
  {
    LinkedList<Node> list;
    list.Append(new Node);
    list.Append(new Node);
  }
  EXPECT_EQ(Node::destroyed, 2);
}
