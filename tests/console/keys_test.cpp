#include "console/keys.h"

#include <gtest/gtest.h>

namespace dnasaver {
namespace {

TEST(KeyQueue, DropsKeysBeyondItsCapacityButCountsThePress) {
  KeyQueue queue;
  for (int i = 0; i < KeyQueue::kCapacity + 5; ++i)
    queue.Push(KeyText::Char(static_cast<unsigned char>(i)));
  EXPECT_EQ(queue.size(), KeyQueue::kCapacity);
  EXPECT_EQ(queue.presses(), static_cast<std::uint64_t>(KeyQueue::kCapacity + 5));
  for (int i = 0; i < KeyQueue::kCapacity; ++i) {
    ASSERT_EQ(queue.Take(), KeyText::Char(static_cast<unsigned char>(i)));
  }
  EXPECT_TRUE(queue.Take().empty());
  EXPECT_GE(KeyQueue::kCapacity, 15);
}

}  // namespace
}  // namespace dnasaver
