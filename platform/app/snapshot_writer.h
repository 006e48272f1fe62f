#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/run/screen_observer.h"

namespace platform {

// Writes the requested pictures as program time passes them: a picture of MS is the screen as
// it stands when program time first moves past MS. "end" pictures, and those whose time the run
// never reached, are written with the last screen. Each is an output file (output_file.h); "-"
// is `standard_output`, and a picture that fails is reported on `err`.
class SnapshotWriter : public ScreenObserver {
 public:
  // Each picture is enlarged `scale` times.
  SnapshotWriter(std::vector<SnapshotRequest> requests, int scale, std::ostream& standard_output,
                 std::ostream& err);

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;

  // False once a picture could not be written.
  bool ok() const { return ok_; }

 private:
  // Writes the encoded picture, or says why it could not be encoded when it is empty.
  void write(const std::vector<std::uint8_t>& png, const std::string& png_error,
             const SnapshotRequest& request);
  void fail(const SnapshotRequest& request, const std::string& reason);

  std::vector<SnapshotRequest> pending_;
  int scale_;
  std::ostream& standard_output_;
  std::ostream& err_;
  bool ok_ = true;
};

}  // namespace platform
