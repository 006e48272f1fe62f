#include "platform/app/snapshot_writer.h"

#include <ostream>

#include "platform/app/png_writer.h"

namespace platform {

SnapshotWriter::SnapshotWriter(std::vector<SnapshotRequest> requests, int scale,
                               std::ostream& err)
    : pending_(std::move(requests)), scale_(scale), err_(err) {}

void SnapshotWriter::on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                                const Framebuffer& screen) {
  std::erase_if(pending_, [&](const SnapshotRequest& request) {
    const bool due = request.at_ms && *request.at_ms >= from_ms && *request.at_ms < to_ms;
    if (due) write(request, screen);
    return due;
  });
}

void SnapshotWriter::on_end(std::uint64_t /*end_ms*/, const Framebuffer& screen) {
  for (const SnapshotRequest& request : pending_)
    write(request, screen);
  pending_.clear();
}

void SnapshotWriter::write(const SnapshotRequest& request, const Framebuffer& screen) {
  std::string error;
  if (write_png(request.path, screen, error, scale_)) return;
  ok_ = false;
  err_ << "canal: cannot write " << request.path << ": " << error << '\n';
}

}  // namespace platform
