#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/chapter_news.h"
#include "platform/run/host.h"

namespace platform {

// The host of the demonstration in a browser, built as WebAssembly with Asyncify: the screen is
// the page's canvas, the clock is the browser's real clock, and the keys and requests (pause,
// step, speed, restart) come from the page's queues (web/page.js). A key comes as its program
// code, a typed character as its Unicode value, made code page 866 here. Sleeping hands control
// back to the browser (Asyncify), so the page stays alive while the program waits, and the page
// ends the sleep as soon as a key or a request comes; with nothing due no timer runs.
class WebHost : public Host {
 public:
  WebHost();

  // True when the page has the canvas to draw on.
  bool open_display() override;
  std::uint64_t clock_ms() override;
  bool is_live() const override { return true; }
  // Copies the changed rectangles to the canvas, one at a time.
  void present(const Framebuffer& screen, const Region& changed) override;
  // Takes the page's queued keys and requests; lets the browser run at most every few
  // milliseconds, so that a program that only polls does not freeze the page.
  void collect(HostInput& input) override;
  void sleep_until(std::optional<std::uint64_t> clock_ms) override;
  // Tells the page whether the run is paused and what the picture shows.
  void indicate(const Indication& indication) override;
  // Tell the page where the run stands and its chapters, for the seek bar: of the chapters,
  // only what it does not know yet.
  void locate(const Position& position) override;
  void list_chapters(const std::vector<Chapter>& chapters) override;
  bool lists_chapters() const override { return true; }

 private:
  double start_ms_;
  double last_yield_ms_;
  std::vector<std::uint8_t> rgba_;  // the changed rectangle as the canvas takes it
  ToldChapters told_chapters_;
};

}  // namespace platform
