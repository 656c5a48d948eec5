// Interim mission visitors until they are in: no script brings a visitor aboard, so the three
// lists stay empty: they are saved as three counts of 0, and a saved list that holds a visitor
// cannot be taken. With no visitor aboard none can be removed.
#include "i32/bytes.h"
#include "ship/visitors.h"

namespace {
constexpr int kVisitorLists = 3;
}  // namespace

void visitor_free_all() {}

int visitor_remove(int, int, int) { return 0; }

void visitor_save(ByteWriter& out) {
  for (int i = 0; i < kVisitorLists; ++i) out.i16(0);
}

bool visitor_load(ByteReader& in) {
  bool empty = true;
  for (int i = 0; i < kVisitorLists; ++i) empty &= in.i16() == 0;
  return empty && in.ok();
}
