#include "platform/app/picture_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "platform/app/png_writer.h"

namespace platform {
namespace {

constexpr int kMostTries = 1000;

std::string base_name(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "canal-%Y%m%d-%H%M%S", &local);
  return stamp;
}

// Claims a name that no file has, by creating it.
std::optional<std::string> claim_name(const std::string& stem, std::string& error) {
  for (int n = 1; n <= kMostTries; ++n) {
    std::string path = stem;
    if (n > 1) {
      path += '-';
      path += std::to_string(n);
    }
    path += ".png";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) {
      error = std::strerror(errno);
      return std::nullopt;
    }
  }
  error = "too many pictures of the same second";
  return std::nullopt;
}

}  // namespace

std::optional<std::string> capture_picture(const Framebuffer& screen, const std::string& directory,
                                           std::time_t when, std::ostream& err) {
  const std::string folder =
      directory.empty() || directory.back() == '/' ? directory : directory + "/";
  std::string error;
  const auto path = claim_name(folder + base_name(when), error);
  if (!path) {
    err << "canal: cannot save a picture in " << (directory.empty() ? "." : directory) << ": "
        << error << '\n';
    return std::nullopt;
  }
  if (write_png(*path, screen, error)) return path;
  ::unlink(path->c_str());  // the empty file this call created
  err << "canal: cannot write " << *path << ": " << error << '\n';
  return std::nullopt;
}

}  // namespace platform
