// Buckets.
#include "bucket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fills a bucket past two doublings and checks that entries keep their order and their pointers,
// that unused slots are null, and that freeing clears the caller's pointer. A separate test covers
// adding to a null bucket.
TEST(Bucket, GrowsByDoublingAndKeepsOrder) {
  Bucket *b = new_bucket();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->numitems, 0);
  EXPECT_EQ(b->max, 16);
  static const char *const kNames[] = {
      "n0",  "n1",  "n2",  "n3",  "n4",  "n5",  "n6",  "n7",  "n8",  "n9",  "n10",
      "n11", "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19", "n20", "n21",
      "n22", "n23", "n24", "n25", "n26", "n27", "n28", "n29", "n30", "n31", "n32"};
  int values[33];
  // The steps sit on both sides of each limit: 16 items still fit in 16 slots, the 17th makes it
  // 32, and the 33rd makes it 64.
  struct Step {
    int items;
    int max;
  } steps[] = {{16, 16}, {17, 32}, {32, 32}, {33, 64}};
  int added = 0;
  for (const Step &step : steps) {
    // added carries over between steps, so each one only tops the bucket up.
    for (; added < step.items; ++added) add_to_bucket(b, kNames[added], &values[added]);
    EXPECT_EQ(b->numitems, step.items);
    EXPECT_EQ(b->max, step.max);
  }
  for (int i = 0; i < b->numitems; ++i) {
    EXPECT_STREQ(b->list[i].name, kNames[i]);
    EXPECT_EQ(b->list[i].stuff, &values[i]);
  }
  for (int i = b->numitems; i < b->max; ++i) {  // slots past the end are cleared
    EXPECT_EQ(b->list[i].name, nullptr);
    EXPECT_EQ(b->list[i].stuff, nullptr);
  }
  free_bucket(&b);
  EXPECT_EQ(b, nullptr);
  free_bucket(&b);  // a second free of the cleared pointer does nothing
}

TEST(Bucket, NullBucketIsReported) {
  // Both streams are captured and joined, so the check holds whichever one carries the report.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  add_to_bucket(nullptr, "name", nullptr);
  std::string shown = testing::internal::GetCapturedStdout();
  shown += testing::internal::GetCapturedStderr();
  EXPECT_NE(shown.find("add_to_bucket: A null bucket was passed in"), std::string::npos) << shown;
}

}  // namespace
