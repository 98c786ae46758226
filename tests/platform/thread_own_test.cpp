#include "thread_own.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace tape {
namespace {

std::atomic<int> alive{0};

// Heap memory of its own, written in its destructor: a destructor that ran on freed storage shows as a crash
// or a corrupted heap.
struct Kept {
  Kept() { ++alive; }
  ~Kept() {
    words.assign(64, std::string(100, 'x'));
    words.clear();
    --alive;
  }
  std::vector<std::string> words;
};

TEST(ThreadOwn, EachThreadHasOneDestroyedWhenItEnds) {
  const int before = alive.load();
  for (int round = 0; round < 20; ++round) {
    std::vector<std::thread> threads;
    std::vector<const Kept*> seen(4);
    std::latch all_hold_theirs(4);  // so that no thread's object is freed and its memory reused by another's
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&seen, &all_hold_theirs, i] {
        Kept& first = thread_own<Kept>();
        for (int word = 0; word < 50; ++word)
          first.words.push_back(std::to_string(word) + std::string(200, 'w'));
        EXPECT_EQ(&thread_own<Kept>(), &first);  // the same one on every call
        EXPECT_EQ(thread_own<Kept>().words.size(), 50u);
        seen[i] = &first;
        all_hold_theirs.arrive_and_wait();
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) EXPECT_NE(seen[i], seen[j]);
    }
    EXPECT_EQ(alive.load(), before) << "round " << round;
  }
}

}  // namespace
}  // namespace tape
