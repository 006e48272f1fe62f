#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/framebuffer.h"
#include "platform/host/caption_band.h"
#include "platform/host/window_display.h"
#include "platform/run/host.h"

// The window of a comparison, as the window module makes it: two or three pictures, each with
// its caption band, arranged by arrange_pictures (picture_fit.h).
namespace platform {

class ComparisonDisplay {
 public:
  virtual ~ComparisonDisplay() = default;

  // Shows the screens, left to right in the order of the comparison; each stays as given until
  // the next call. Only what changed since the last call goes to the display: each screen
  // differs from the one last given at most within its area of `changed` (an empty area: it is
  // as last given).
  virtual void present(std::span<const Framebuffer* const> screens,
                       std::span<const Rect> changed) = 0;
  // Appends the keys and requests that have arrived to `input`, without blocking.
  virtual void collect(HostInput& input) = 0;
  // Waits for `timeout_ms` (without end when nothing), or less when an event, an end signal or
  // wake() arrives.
  virtual void wait(std::optional<int> timeout_ms) = 0;
  // Ends a wait from another thread; safe to call from any thread.
  virtual void wake() = 0;
  virtual void set_title(const std::string& title) = 0;
  // What each picture's band says, in the order of the screens.
  virtual void set_bands(const std::vector<BandText>& texts) = 0;
};

// The module's entry point for a comparison of `pictures` screens: opens the window, or gives
// nothing when there is no real display.
using OpenComparisonDisplay = ComparisonDisplay* (*)(const WindowDisplayOptions& options,
                                                     int pictures);
inline constexpr const char* kOpenComparisonDisplaySymbol = "canal_open_comparison_display_1";

}  // namespace platform
