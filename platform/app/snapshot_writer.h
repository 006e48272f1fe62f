#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/output.h"

namespace platform {

// The pictures of a run as PNGs, each screen encoded once however many snapshots take it.
class EncodedPictures {
 public:
  // `screen` (the run's one screen, as it stands now) enlarged `scale` times; empty, with
  // `error` set, when it cannot be encoded.
  const std::vector<std::uint8_t>& of(const Framebuffer& screen, int scale, std::string& error);

 private:
  const Framebuffer* screen_ = nullptr;
  std::uint64_t revision_ = 0;
  int scale_ = 0;
  std::vector<std::uint8_t> png_;
  std::string error_;
};

// Writes one requested picture as program time passes it: a picture of MS is the screen as it
// stands when program time first moves past MS. An "end" picture, and one whose time the run
// never reached, is written with the last screen. It is an output file (output_file.h); "-" is
// `standard_output`.
class SnapshotWriter : public Output {
 public:
  // The picture of `at_ms`, or of the last screen without it, enlarged `scale` times and
  // encoded through `pictures`.
  SnapshotWriter(std::optional<std::uint64_t> at_ms, std::string path, int scale,
                 std::ostream& standard_output, EncodedPictures& pictures);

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
  EncodedPictures& pictures_;
  bool written_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace platform
