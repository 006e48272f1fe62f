/*
 * Chooses a default folder for pictures from a plain record of the process's surroundings. One
 * function fills the record from the environment and a configuration file; the other decides from
 * it, consulting the file system only to compare folders.
 */
#include "platform/app/pictures_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace platform {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The same folder, however written (a trailing slash, a symbolic link).
bool same_folder(const std::string& a, const std::string& b) {
  std::error_code error;
  // A folder that cannot be examined counts as different, and so does an empty name.
  return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, error) && !error;
}

// XDG_PICTURES_DIR="$HOME/Pictures" of user-dirs.dirs, $HOME written out; empty when absent.
std::string user_dirs_pictures(const std::string& user_dirs, const std::string& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  std::istringstream lines(user_dirs);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
    // The key is 18 characters: a 29-character line ending in "$HOME/Pics" and its quote yields 29
    // - 18 - 1 = 10. For the bare key the count wraps round, and substr still gives an empty
    // value.
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    if (value.starts_with("$HOME")) value = home + value.substr(5);
    if (value.starts_with('/')) return value;
  }
  return "";
}

}  // namespace

std::optional<std::string> desktop_pictures_folder(const PicturesPlace& place) {
  // Past this line the home folder is known to be non-empty, which the last fallback relies on.
  if (!same_folder(place.working_dir, place.home)) return std::nullopt;
  if (place.xdg_pictures_dir.starts_with('/')) return place.xdg_pictures_dir;
  const std::string named = user_dirs_pictures(place.user_dirs, place.home);
  // user-dirs.dirs names the home folder itself where a desktop has no pictures folder.
  if (!named.empty() && !same_folder(named, place.home)) return named;
  return place.home + "/Pictures";
}

PicturesPlace this_process_place() {
  PicturesPlace place;
  std::error_code error;
  // On failure this is empty, which later matches no home folder.
  place.working_dir = std::filesystem::current_path(error).string();
  place.home = environment("HOME");
  place.xdg_pictures_dir = environment("XDG_PICTURES_DIR");
  std::string config = environment("XDG_CONFIG_HOME");
  if (config.empty() && !place.home.empty()) config = place.home + "/.config";
  if (!config.empty()) {
    std::ifstream file(config + "/user-dirs.dirs");
    std::ostringstream text;
    // A file that did not open adds nothing, leaving user_dirs empty.
    text << file.rdbuf();
    place.user_dirs = text.str();
  }
  return place;
}

}  // namespace platform
