#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "platform/core/framebuffer.h"

namespace platform {

// Screens side by side, left to right, with no gap: the one screen of a run, or the screens of
// the runs of a comparison (640 x 480 each, so 640 * n x 480 in all). The pictures, recordings
// and their encoders take them as one picture.
using Panels = std::span<const Framebuffer* const>;

// A revision of the panels as one picture: it grows whenever one of them changes.
inline std::uint64_t revision_of(Panels panels) {
  std::uint64_t sum = 0;
  for (const Framebuffer* panel : panels)
    sum += panel->revision();
  return sum;
}

// Copies of the panels, to keep a picture that the screens go on from.
class PanelCopies {
 public:
  explicit PanelCopies(std::size_t count) : copies_(count), pointers_(count) {
    for (std::size_t i = 0; i < count; ++i)
      pointers_[i] = &copies_[i];
  }
  void assign(Panels panels) {
    for (std::size_t i = 0; i < copies_.size(); ++i)
      copies_[i] = *panels[i];
  }
  bool same_as(Panels panels) const {
    for (std::size_t i = 0; i < copies_.size(); ++i) {
      if (std::memcmp(copies_[i].data(), panels[i]->data(), kScreenWidth * kScreenHeight) != 0)
        return false;
    }
    return true;
  }
  const Framebuffer& operator[](std::size_t i) const { return copies_[i]; }
  Panels panels() const { return pointers_; }

 private:
  std::vector<Framebuffer> copies_;
  std::vector<const Framebuffer*> pointers_;
};

}  // namespace platform
