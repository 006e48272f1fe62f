/*
 * Encodes screens as one PNG in memory, then writes it under a time-stamped name that is still
 * free. The single-screen form wraps its screen in a one-element array and calls the other.
 * Encoding comes before the search for a name, so a picture that cannot be encoded leaves no file
 * behind.
 */
#include "platform/app/picture_capture.h"

#include <sys/stat.h>

#include <cerrno>
#include <ostream>
#include <sstream>

#include "platform/app/output_file.h"
#include "platform/app/png_encoder.h"

namespace platform {
namespace {

constexpr int kMostTries = 1000;

std::string base_name(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // The stamp takes 6 + 8 + 1 + 6 = 21 characters and a terminating null, within the 32.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "canal-%Y%m%d-%H%M%S", &local);
  return stamp;
}

// Writes the picture under the first of stem.png, stem-2.png, ... that no file has, and says
// under which, or why it could not.
CapturedPicture write_new(const std::string& stem, const std::vector<std::uint8_t>& png) {
  std::ostringstream no_standard_output;  // the names here are never "-"
  for (int n = 1; n <= kMostTries; ++n) {
    std::string path = stem;
    if (n > 1) path += '-' + std::to_string(n);
    path += ".png";
    struct stat existing {};
    // lstat does not follow links, so even a dangling link counts as a taken name.
    if (::lstat(path.c_str(), &existing) == 0) continue;
    const int error_number = write_output(path, png, no_standard_output, /*only_new=*/true);
    if (error_number == 0) return {path, ""};
    // EEXIST means the name was taken after the lstat, so the next is tried; another error ends
    // the search.
    if (error_number != EEXIST) return {path, error_text(error_number)};
  }
  return {stem + ".png", "too many pictures of the same second"};
}

}  // namespace

CapturedPicture capture_picture(const Framebuffer& screen, const std::string& directory,
                                std::time_t when, std::ostream& err, int scale) {
  const Framebuffer* const one[] = {&screen};
  return capture_picture(Panels(one), directory, when, err, scale);
}

CapturedPicture capture_picture(Panels screens, const std::string& directory, std::time_t when,
                                std::ostream& err, int scale) {
  // An empty directory stays empty: adding a slash would name the root folder.
  const std::string folder =
      directory.empty() || directory.back() == '/' ? directory : directory + "/";
  const std::string stem = folder + base_name(when);
  std::string error;
  const std::vector<std::uint8_t> png = encode_png(screens, error, scale);
  const CapturedPicture picture =
      png.empty() ? CapturedPicture{stem + ".png", error} : write_new(stem, png);
  if (!picture.saved()) {
    err << "canal: cannot save a picture in " << (directory.empty() ? "." : directory) << ": "
        << picture.error << '\n';
  }
  return picture;
}

}  // namespace platform
