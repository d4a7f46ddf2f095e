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
}

// The PC keeps fifteen keys typed ahead; so does the queue, every one in order,
// also after it has gone round its buffer.
TEST(KeyQueue, KeepsFifteenKeysTypedAhead) {
  KeyQueue queue;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 15; ++i) queue.Push(KeyText::Char(static_cast<unsigned char>('a' + i)));
    ASSERT_EQ(queue.size(), 15) << "round " << round;
    for (int i = 0; i < 15; ++i)
      ASSERT_EQ(queue.Take(), KeyText::Char(static_cast<unsigned char>('a' + i))) << "round " << round;
    EXPECT_TRUE(queue.Take().empty());
  }
}

}  // namespace
}  // namespace dnasaver
