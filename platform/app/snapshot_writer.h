#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/output.h"

namespace platform {

// Writes one requested picture as program time passes it: a picture of MS is the screen as it
// stands when program time first moves past MS. An "end" picture, and one whose time the run
// never reached, is written with the last screen. It is an output file (output_file.h); "-" is
// `standard_output`.
class SnapshotWriter : public Output {
 public:
  // The picture of `at_ms`, or of the last screen without it, enlarged `scale` times.
  SnapshotWriter(std::optional<std::uint64_t> at_ms, std::string path, int scale,
                 std::ostream& standard_output);

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;
  // False when the picture could not be written.
  bool close(int status, std::string& error) override;

 private:
  void write(const Framebuffer& screen);

  std::optional<std::uint64_t> at_ms_;
  std::string path_;
  int scale_;
  std::ostream& standard_output_;
  bool written_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace platform
