#include <gtest/gtest.h>
#include "craftrecords.h"
TEST(Craft, Placeholder) { SUCCEED(); }
