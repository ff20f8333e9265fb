#include "core/scan/progress_counter.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace ovelle {
namespace {

TEST(ProgressCounter, ManyThreadsReportEachMultipleOnceInOrder) {
  std::vector<uint64_t> events;  // the counter calls the sink one call at a time
  ProgressSink sink = [&](uint64_t n) {
    events.push_back(n);
    return true;
  };
  ProgressCounter counter(sink);
  std::vector<std::thread> threads;
  for (uint64_t t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (uint64_t i = 0; i < 5000; ++i) counter.add((i * 7 + t) % 53);  // uneven steps, some of 0
    });
  for (std::thread& t : threads) t.join();

  std::vector<uint64_t> expected;
  for (uint64_t n = 10000; n <= counter.count(); n += 10000) expected.push_back(n);
  EXPECT_EQ(events, expected);
}

TEST(ProgressCounter, AFailedDeliveryIsFinal) {
  int calls = 0;
  ProgressSink refuse = [&](uint64_t) {
    ++calls;
    return false;
  };
  ProgressCounter counter(refuse);
  EXPECT_TRUE(counter.add(9999));
  EXPECT_FALSE(counter.add(30000));  // crosses three multiples; the first one fails
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(counter.add(1));
  EXPECT_TRUE(counter.failed());
}

}  // namespace
}  // namespace ovelle
