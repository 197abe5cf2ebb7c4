// Where the game finds its scene files: a source build where it always looked, an installed
// game beside its program (the Windows zip) or in the shared-data folder (the Linux package).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/data_folder.h"

namespace ms {
namespace {

namespace fs = std::filesystem;

// A scratch install root: usr/games/ holds the program, the cases add scene folders.
class InstallRoot {
 public:
  InstallRoot() {
    root_ = fs::temp_directory_path() / ("ms-install-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "usr/games");
  }
  ~InstallRoot() { fs::remove_all(root_); }
  void scenesAt(const std::string& dir) const {
    fs::create_directories(root_ / dir);
    std::ofstream(root_ / dir / "list.json") << "{}";
  }
  std::string operator/(const std::string& sub) const { return (root_ / sub).string(); }

 private:
  fs::path root_;
};

TEST(DataFolder, InstalledGameFindsItsScenes) {
  struct Case {
    const char* name;
    std::vector<std::string> sceneFolders;  // under the install root
    std::string expected;                   // under the install root; "" for "scenes"
  };
  const Case cases[] = {
      {"the Windows zip: beside the program", {"usr/games/scenes"}, "usr/games/scenes"},
      {"the package: the shared-data folder",
       {"usr/share/mainspring/scenes"},
       "usr/share/mainspring/scenes"},
      {"beside the program first",
       {"usr/games/scenes", "usr/share/mainspring/scenes"},
       "usr/games/scenes"},
      {"nothing installed: the error names scenes", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallRoot root;
    for (const std::string& dir : c.sceneFolders) root.scenesAt(dir);
    // A release build ignores the working folder (this test runs in the source tree).
    const std::string found = findScenesFolder(root / "usr/games/", "");
    EXPECT_EQ(found, c.expected.empty() ? std::string("scenes") : root / c.expected);
  }
}

TEST(DataFolder, AFolderNamedListJsonIsNoSceneFolder) {
  InstallRoot root;
  fs::create_directories(root / "usr/games/scenes/list.json");
  EXPECT_EQ(findScenesFolder(root / "usr/games/", ""), "scenes");
}

TEST(DataFolder, SourceBuildKeepsLookingInTheWorkingFolderThenTheSourceTree) {
  InstallRoot root;
  root.scenesAt("usr/games/scenes");
  // The tests run in the source tree, whose scenes/ comes first, as it always did.
  ASSERT_TRUE(fs::exists("scenes/list.json"));
  EXPECT_EQ(findScenesFolder(root / "usr/games/", MS_SOURCE_DIR), "scenes");
  // From another working folder: the source tree's.
  const fs::path here = fs::current_path();
  fs::current_path(root / "usr");
  const std::string found = findScenesFolder(root / "usr/games/", MS_SOURCE_DIR);
  fs::current_path(here);
  EXPECT_EQ(found, (fs::path(MS_SOURCE_DIR) / "scenes").string());
}

}  // namespace
}  // namespace ms
