#pragma once

#include <iosfwd>
#include <vector>

#include "platform/app/command_line.h"
#include "platform/run/screen_observer.h"

namespace platform {

// Writes the requested pictures as program time passes them: a picture of MS is the screen as
// it stands when program time first moves past MS. "end" pictures, and those whose time the run
// never reached, are written with the last screen.
class SnapshotWriter : public ScreenObserver {
 public:
  // Each picture is enlarged `scale` times.
  SnapshotWriter(std::vector<SnapshotRequest> requests, int scale, std::ostream& err);

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms, const Framebuffer& screen) override;
  void on_end(std::uint64_t end_ms, const Framebuffer& screen) override;

  // False once a picture could not be written.
  bool ok() const { return ok_; }

 private:
  void write(const SnapshotRequest& request, const Framebuffer& screen);

  std::vector<SnapshotRequest> pending_;
  int scale_;
  std::ostream& err_;
  bool ok_ = true;
};

}  // namespace platform
