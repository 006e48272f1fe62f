#pragma once

#include <optional>
#include <string>

// Where the window saves pictures when the person has not said where.
namespace platform {

// What the choice depends on, as plain values so that it is tested without a desktop.
struct PicturesPlace {
  std::string working_dir;       // the process's, absolute
  std::string home;              // $HOME; empty when unset
  std::string xdg_pictures_dir;  // $XDG_PICTURES_DIR; empty when unset
  std::string user_dirs;         // the text of $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/...)
};

// The desktop's pictures folder when the program was started in the home folder, as a desktop
// launcher starts it: $XDG_PICTURES_DIR, else the one user-dirs.dirs names, else ~/Pictures.
// Nothing otherwise: pictures go to the working folder, where a terminal user expects them.
std::optional<std::string> desktop_pictures_folder(const PicturesPlace& place);

// The place of this process, from its environment and files.
PicturesPlace this_process_place();

}  // namespace platform
