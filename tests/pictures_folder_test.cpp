// Where the window saves pictures when no --capture-dir is given.
#include "platform/app/pictures_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using platform::desktop_pictures_folder;
using platform::PicturesPlace;

// A home folder and another folder that exist, so that they can be told apart.
class PicturesFolder : public ::testing::Test {
 protected:
  // Runs before each test. The directory's name joins gtest's random seed with the fixture's
  // address, and both folders lie under one root so that TearDown removes them together.
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("canal-pictures-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(root_ / "home");
    std::filesystem::create_directories(root_ / "work");
    home_ = (root_ / "home").string();
    work_ = (root_ / "work").string();
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
  std::string home_;
  std::string work_;
};

// Each row is one start of the program: in_home picks the working folder, and the other fields
// fill the place handed to desktop_pictures_folder. The fixture creates neither Pictures nor
// Bilder, so the expected folder need not exist yet.
TEST_F(PicturesFolder, IsTheDesktopsOnlyWhenStartedInTheHomeFolder) {
  const struct {
    const char* name;
    bool in_home;
    std::string xdg;
    std::string user_dirs;
    // The test puts home_ in front, so "/Bilder" stands for home_ + "/Bilder", which is also what
    // "$HOME/Bilder" in user_dirs must come to.
    std::optional<std::string> folder;  // under the home folder; nothing: the working folder
  } cases[] = {
      {"a terminal elsewhere: the working folder", false, "", "", std::nullopt},
      {"a terminal elsewhere, XDG_PICTURES_DIR set", false, "/srv/p", "", std::nullopt},
      {"the desktop, nothing named: ~/Pictures", true, "", "", "/Pictures"},
      {"the desktop's user-dirs.dirs", true, "",
       "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/Bilder"},
      {"user-dirs.dirs naming the home folder itself: ~/Pictures", true, "",
       "XDG_PICTURES_DIR=\"$HOME/\"\n", "/Pictures"},
      {"a relative XDG_PICTURES_DIR is passed over", true, "pics", "", "/Pictures"},
  };
  for (const auto& c : cases) {
    // The slash at the end makes the working folder differ from .home as text though it is the
    // same folder. The place after the loop gives it without the slash, so both spellings are
    // covered.
    const PicturesPlace place{.working_dir = c.in_home ? home_ + "/" : work_,
                              .home = home_,
                              .xdg_pictures_dir = c.xdg,
                              .user_dirs = c.user_dirs};
    const std::optional<std::string> folder = desktop_pictures_folder(place);
    // The explicit optional is needed because a plain string and nullopt have no common type for
    // the conditional.
    const std::optional<std::string> expected =
        c.folder ? std::optional(home_ + *c.folder) : std::nullopt;
    // The row's name tells which case failed, and the rows after it still run.
    EXPECT_EQ(folder, expected) << c.name;
  }
  // XDG_PICTURES_DIR, set, wins over user-dirs.dirs.
  const PicturesPlace set{.working_dir = home_,
                          .home = home_,
                          .xdg_pictures_dir = "/srv/p",
                          .user_dirs = "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"};
  // Here user_dirs alone would give home_ + "/Bilder", so the answer shows which source was used.
  EXPECT_EQ(desktop_pictures_folder(set), std::optional<std::string>("/srv/p"));
  // Without a home folder nothing is the desktop's.
  EXPECT_EQ(desktop_pictures_folder(
                {.working_dir = work_, .home = "", .xdg_pictures_dir = "", .user_dirs = ""}),
            std::nullopt);
}

}  // namespace
