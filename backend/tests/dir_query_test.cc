#include "core/dir_query.h"

#include <gtest/gtest.h>

#include "core/disk_scan.h"
#include "core/path_id.h"
#include "fake_system.h"
#include "test_support.h"

namespace ovelle {
namespace {

using testing::FakeSystem;

std::vector<std::string> names(const DirListing& l) {
  std::vector<std::string> out;
  for (const DirView& d : l.subdirviews) out.push_back(d.name + "=" + std::to_string(d.size));
  for (const FileView& f : l.files) out.push_back(f.name + "=" + std::to_string(f.size));
  return out;
}

class DirQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    fake_.dir("/r");
    fake_.file("/r/small", 50);
    fake_.file("/r/first150", 150);
    fake_.file("/r/big", 1000);
    fake_.file("/r/second150", 150);
    fake_.dir("/r/docs");
    fake_.file("/r/docs/a", 10);
    fake_.dir("/r/docs/leaf");
    fake_.file("/r/docs/leaf/x", 1);
    fake_.dir("/r/empty");
    fake_.dir("/r/media");
    fake_.file("/r/media/m", 400);
    ASSERT_TRUE(disk_scan(state_, fake_, "/r", "", false, nullptr));
  }

  Result<DirListing> query(std::vector<std::string> path) { return query_new_dir_object(state_, path, false, ""); }

  FakeSystem fake_;
  ScanState state_;
};

TEST_F(DirQuery, RootChildrenLargestFirstEqualSizesInListingOrder) {
  Result<DirListing> l = query({});
  ASSERT_TRUE(l) << l.error().text;
  EXPECT_EQ(names(*l), (std::vector<std::string>{"media=400", "docs=11", "empty=0", "big=1000", "first150=150",
                                                 "second150=150", "small=50"}));
  EXPECT_FALSE(l->subdirviews[0].diff);
  EXPECT_EQ(l->subdirviews[1].num_files, 1u);
  EXPECT_EQ(l->subdirviews[1].num_subdir, 1u);
  EXPECT_EQ(l->subdirviews[1].id, std::to_string(path_id("/r/docs")));
  EXPECT_EQ(l->files[0].id, std::to_string(path_id("/r/big")));
}

TEST_F(DirQuery, PathWordsLeadDownTheTree) {
  Result<DirListing> l = query({"docs", "leaf"});
  ASSERT_TRUE(l) << l.error().text;
  EXPECT_EQ(names(*l), (std::vector<std::string>{"x=1"}));
}

TEST_F(DirQuery, AWordThatIsNoSubdirectoryFailsNamingIt) {
  struct Case {
    std::vector<std::string> path;
    std::string word;
  } cases[] = {
      {{"big"}, "big"},                // a file
      {{"Docs"}, "Docs"},              // case matters
      {{"empty", "x"}, "x"},           // a directory without subdirectories
      {{"docs", "nope", "leaf"}, "nope"},  // stops at the first word
  };
  for (const Case& c : cases) {
    Result<DirListing> l = query(c.path);
    ASSERT_FALSE(l);
    EXPECT_EQ(l.error().kind, ErrorKind::GeneralLogicalErr);
    EXPECT_EQ(l.error().text, "Requested query path has word " + c.word + " which was not found in that directory");
  }
}

TEST(DirQueryWithoutTree, FailsWithTheNoRootMessage) {
  ScanState state;
  Result<DirListing> l = query_new_dir_object(state, {}, false, "");
  ASSERT_FALSE(l);
  EXPECT_EQ(l.error().text, "There is no root Dir object in backend memory state");
}

}  // namespace
}  // namespace ovelle
