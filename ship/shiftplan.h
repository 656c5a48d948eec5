// The shift plan of one trade group (medics, system engineers, flight engineers, marines):
// each person is classed by post and fitness, and the plans move people between posts by
// class. Each person drawn at random is one R(group size) draw, repeated until the drawn
// person is of the class wanted; a draw is made only while that class has members.
#pragma once
#include <array>

#include "crew.h"
#include "playership.h"
#include "shipdraw.h"

namespace shift {

// Classes of a plan, by post and fitness. "Work" is the group's own task: searching, or a
// repair or decontamination post.
enum Shift : int {
  kOnTired,
  kOnFit,
  kWorkTired,
  kWorkFit,
  kResting,
  kRested,
  kShiftClasses,
  kNoShift = kShiftClasses,
};

inline bool is_tired(const CrewMember& p) { return p.FatigueFactor() > 25 || p.Life() < 75; }
inline bool is_rested(const CrewMember& p) { return p.FatigueFactor() <= 15 && p.Life() >= 85; }

using PostTest = bool (*)(int16_t post);

class ShiftPlan {
 public:
  ShiftPlan(PlayerShip& ship, int first, int size, PostTest on_duty, PostTest at_work)
      : ship_(ship), first_(first), size_(size), on_duty_(on_duty), at_work_(at_work) {
    for (int i = 0; i < size_; ++i) {
      const CrewMember* p = Person(i);
      cls_[i] = p ? ClassOf(*p, p->Post()) : kNoShift;
      ++count_[cls_[i]];
    }
  }

  int Count(Shift c) const { return count_[c]; }

  // A member of the class, drawn at random; -1 (and no draw) when the class is empty.
  int Pick(Shift c) {
    if (count_[c] == 0) return -1;
    int i;
    do i = ship_draw(size_);
    while (cls_[i] != c);
    return i;
  }

  // The person takes a post, and with it the class of that post at once.
  void Move(int i, int16_t post) {
    CrewMember* p = Person(i);
    p->SetPost(post);
    --count_[cls_[i]];
    cls_[i] = ClassOf(*p, post);
    ++count_[cls_[i]];
  }

  int16_t PostOf(int i) const { return Person(i)->Post(); }

  // Everyone of a class, in slot order, takes a post.
  void MoveAll(Shift c, int16_t post) {
    for (int i = 0; i < size_ && count_[c] > 0; ++i)
      if (cls_[i] == c) Move(i, post);
  }

  // Tired workers are relieved while there are fit people on station, then rested ones:
  // the replacement takes the worker's post and the worker goes off duty.
  void RelieveTiredWorkers() {
    for (Shift replacements : {kOnFit, kRested}) {
      while (count_[kWorkTired] > 0 && count_[replacements] > 0) {
        const int tired = Pick(kWorkTired);
        const int fresh = Pick(replacements);
        Move(fresh, PostOf(tired));
        Move(tired, kPostOffDuty);
      }
    }
  }

  // Fit people on station, then rested ones, take the work post until n fit people work.
  void SendToWork(int n, int16_t post) {
    for (Shift from : {kOnFit, kRested})
      while (count_[kWorkFit] < n && count_[from] > 0) Move(Pick(from), post);
  }

  // Rested people come on station while fewer than n fit people are on duty (or, counting
  // the workers, on duty or at work).
  void CallRested(int n, bool count_workers) {
    auto fit = [&] { return count_[kOnFit] + (count_workers ? count_[kWorkFit] : 0); };
    while (fit() < n && count_[kRested] > 0) Move(Pick(kRested), kPostOnStation);
  }

 private:
  CrewMember* Person(int i) const { return ship_.Person(static_cast<int16_t>(first_ + i)); }

  Shift ClassOf(const CrewMember& p, int16_t post) const {
    if (post == kPostOffDuty) return is_rested(p) ? kRested : kResting;
    if (on_duty_(post)) return is_tired(p) ? kOnTired : kOnFit;
    if (at_work_(post)) return is_tired(p) ? kWorkTired : kWorkFit;
    return kNoShift;
  }

  PlayerShip& ship_;
  int first_;
  int size_;
  PostTest on_duty_;
  PostTest at_work_;
  std::array<Shift, kMarines> cls_{};
  std::array<int, kShiftClasses + 1> count_{};
};

}  // namespace shift
