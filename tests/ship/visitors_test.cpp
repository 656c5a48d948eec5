// Mission visitors: the lists pair each script id with the roster slot its visitor took.
#include <gtest/gtest.h>

#include <vector>

#include "crew_fixture.h"
#include "i32/bytes.h"
#include "ship/visitors.h"

namespace {

// Exercises the visitor lists through their add, remove, save and load calls, on a ship whose
// roster the fixture builds. Each test changes the lists and then checks two views of the result:
// the saved words, which show the list contents and order, and the roster slots, which show
// whether a place is held. The lists belong to the process and not to the fixture, so they are
// emptied on both sides of each test.
constexpr int kAway = kAwayLocationFirst;

class Visitors : public CrewWorld {
 protected:
  void SetUp() override {
    CrewWorld::SetUp();
    // The base SetUp comes first because it provides the ship this pointer is taken from.
    g_player_ship = ship.get();
    visitor_free_all();
  }
  void TearDown() override {
    visitor_free_all();
    g_player_ship = nullptr;
    CrewWorld::TearDown();
  }
  // The three lists as they are saved.
  static std::vector<int16_t> Saved() {
    // The words run guests, prisoners, intruders: a count for each list, then that many pairs of
    // id and slot, newest pair first. {1, 7, kFirstGuest, 0, 0} is one guest with id 7 and two
    // empty lists.
    ByteWriter w;
    visitor_save(w);
    ByteReader r(w.data());
    std::vector<int16_t> v;
    while (r.remaining() > 0) v.push_back(r.i16());
    return v;
  }
  bool Active(int slot) const { return ship->roster[slot]->IsActive(); }
};

TEST_F(Visitors, AGuestNameAboardIsRefusedInAnyCase) {
  ASSERT_EQ(visitor_add(kGuestVisitors, 7, kCompartmentGalley, "Ambassador Vell"), 1);
  EXPECT_EQ(visitor_add(kGuestVisitors, 8, kAway, "AMBASSADOR VELL"), 0);
  EXPECT_EQ(visitor_add(kGuestVisitors, 8, kAway, "ambassador vell"), 0);
  EXPECT_FALSE(Active(kFirstGuest + 1)) << "a refusal takes no place";
  EXPECT_EQ(Saved(), (std::vector<int16_t>{1, 7, kFirstGuest, 0, 0}));
  // Unnamed guests, and prisoners of any name, are not compared.
  EXPECT_EQ(visitor_add(kGuestVisitors, 9, kAway, ""), 1);
  EXPECT_EQ(visitor_add(kGuestVisitors, 10, kAway, nullptr), 1);
  EXPECT_EQ(visitor_add(kPrisonerVisitors, 11, kCompartmentDetentionHold, "Ambassador Vell"), 1);
  EXPECT_EQ(visitor_add(3, 12, kAway, "X"), 0);
  EXPECT_EQ(visitor_add(-1, 12, kAway, "X"), 0);
}

TEST_F(Visitors, ReAddingAnIdMovesItsVisitor) {
  ASSERT_EQ(visitor_add(kIntruderVisitors, 5, kCompartmentGalley, nullptr), 1);
  ASSERT_EQ(visitor_add(kIntruderVisitors, 6, kCompartmentGalley, nullptr), 1);
  // The old place is released before the new one is taken, so slot 197 is taken again.
  ASSERT_EQ(visitor_add(kIntruderVisitors, 5, kAway, nullptr), 1);
  // Id 5 held the first place and id 6 the second. The second add of 5 frees the first place,
  // takes it again and puts the pair at the head, so the count stays 2.
  EXPECT_EQ(Saved(), (std::vector<int16_t>{0, 0, 2, 5, kFirstIntruder, 6, kFirstIntruder + 1}));
  EXPECT_EQ(ship->roster[kFirstIntruder]->AwayLocation(), kAway);
  EXPECT_FALSE(Active(kFirstIntruder + 2));
}

TEST_F(Visitors, RemovalByIdOrBySlotReleasesThePlace) {
  ASSERT_EQ(visitor_add(kPrisonerVisitors, 1, kCompartmentDetentionHold, nullptr), 1);
  ASSERT_EQ(visitor_add(kPrisonerVisitors, 2, kCompartmentDetentionHold, nullptr), 1);
  ASSERT_EQ(visitor_add(kPrisonerVisitors, 3, kCompartmentDetentionHold, nullptr), 1);
  // Either key may be -1, which leaves the other to find the visitor: here the slot, below the id.
  EXPECT_EQ(visitor_remove(kPrisonerVisitors, -1, kFirstPrisoner + 1), 1);
  EXPECT_FALSE(Active(kFirstPrisoner + 1));
  EXPECT_EQ(visitor_remove(kPrisonerVisitors, 3, -1), 1);
  EXPECT_FALSE(Active(kFirstPrisoner + 2));
  EXPECT_TRUE(Active(kFirstPrisoner));
  EXPECT_EQ(visitor_remove(kPrisonerVisitors, 3, -1), 0) << "gone already";
  // Id 1 is still held, but as a prisoner, and the search stays within the list of the given type.
  EXPECT_EQ(visitor_remove(kGuestVisitors, 1, -1), 0) << "another type's";
  EXPECT_EQ(visitor_remove(7, 1, -1), 0);
  EXPECT_EQ(Saved(), (std::vector<int16_t>{0, 1, 1, kFirstPrisoner, 0}));
}

TEST_F(Visitors, ADeadVisitorsPlaceTakenAgainDropsItsOldNode) {
  ASSERT_EQ(visitor_add(kGuestVisitors, 1, kAway, "A"), 1);
  ship->roster[kFirstGuest]->Die();
  // These and the two adds around them make kVisitorGroupSize + 1 guests for kVisitorGroupSize
  // places, so one must reuse the dead guest's.
  for (int k = 1; k < kVisitorGroupSize; ++k) ASSERT_EQ(visitor_add(kGuestVisitors, 100 + k, kAway, nullptr), 1);
  // The group is full but for the dead guest's place.
  ASSERT_EQ(visitor_add(kGuestVisitors, 2, kAway, "B"), 1);
  // If the node of id 1 had stayed, this call would release the place of a living guest.
  EXPECT_EQ(visitor_remove(kGuestVisitors, 1, -1), 0) << "the old visitor no longer names the place";
  EXPECT_TRUE(Active(kFirstGuest));
  EXPECT_EQ(visitor_add(kGuestVisitors, 3, kAway, "C"), 0) << "no free place";
}

TEST_F(Visitors, TheListsComeBackFromASaveInTheirOrder) {
  ASSERT_EQ(visitor_add(kGuestVisitors, 10, kAway, "A"), 1);
  ASSERT_EQ(visitor_add(kGuestVisitors, 11, kAway, "B"), 1);
  ASSERT_EQ(visitor_add(kIntruderVisitors, 12, kCompartmentGalley, nullptr), 1);
  const std::vector<int16_t> saved = Saved();
  EXPECT_EQ(saved, (std::vector<int16_t>{2, 11, kFirstGuest + 1, 10, kFirstGuest, 0, 1, 12, kFirstIntruder}));
  ByteWriter w;
  visitor_save(w);
  visitor_free_all();
  ByteReader r(w.data());
  ASSERT_TRUE(visitor_load(r));
  EXPECT_EQ(r.remaining(), 0u);
  // Equal order matters: a load that put each pair at the head would bring back 10 before 11.
  EXPECT_EQ(Saved(), saved);
}

TEST_F(Visitors, ABadListFailsTheLoadAndChangesNothing) {
  ASSERT_EQ(visitor_add(kPrisonerVisitors, 4, kCompartmentDetentionHold, nullptr), 1);
  const std::vector<int16_t> before = Saved();
  // 41 guests, each in a guest's place.
  std::vector<int16_t> too_many = {41};
  // The slot wraps, so the 41st pair names kFirstGuest again and no slot falls outside the guests'
  // range.
  for (int k = 0; k < 41; ++k) too_many.insert(too_many.end(), {int16_t(k), int16_t(kFirstGuest + k % 40)});
  too_many.insert(too_many.end(), {0, 0});
  const std::vector<std::vector<int16_t>> bad = {
      {-1, 0, 0},
      too_many,
      {1, 9, kFirstPrisoner, 0, 0},                    // a guest list holding a prisoner's place
      {0, 1, 9, kFirstIntruder + kVisitorGroupSize, 0},  // past the last prisoner... and every place
      {0, 0, 1, 9, kFirstIntruder + kVisitorGroupSize},
      {0, 0, 1, 9, kFirstIntruder - 1},
      {1, 9},  // short
  };
  for (const std::vector<int16_t>& words : bad) {
    ByteWriter w;
    for (int16_t v : words) w.i16(v);
    ByteReader r(w.data());
    EXPECT_FALSE(visitor_load(r)) << words.size();
    // One prisoner was added beforehand so that a load which cleared or overwrote a list before
    // failing would show here.
    EXPECT_EQ(Saved(), before);
  }
  // Good lists with a saved count of 0 leave that list alone.
  ByteWriter w;
  for (int v : {1, 3, kFirstGuest, 0, 0}) w.i16(static_cast<int16_t>(v));
  ByteReader r(w.data());
  ASSERT_TRUE(visitor_load(r));
  // Guest 3 comes from the loaded words, while prisoner 4 is the one added at the start, kept
  // because the prisoner count read was 0.
  EXPECT_EQ(Saved(), (std::vector<int16_t>{1, 3, kFirstGuest, 1, 4, kFirstPrisoner, 0}));
}

}  // namespace
