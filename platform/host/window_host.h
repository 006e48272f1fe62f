#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include <vector>

#include "platform/host/host.h"
#include "platform/host/key_script.h"
#include "platform/host/screen_observer.h"
#include "platform/host/scripted_key_player.h"

namespace platform {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits the desktop
  bool fullscreen = false;
  double speed = 1.0;              // program time runs this many times faster than real time
  std::vector<ScriptedKeys> keys;  // pressed at their program times, beside the keyboard
};

// The host of a real run: one window on the desktop, the real clock and the keyboard.
// The window opens at the first open_display() and shows the screen whenever the program waits
// or polls and the picture has changed; drawing alone never shows anything. Closing the window,
// or SIGINT or SIGTERM while it is open, ends the run with status 0 at the next wait or poll.
class WindowHost : public Host {
 public:
  explicit WindowHost(WindowOptions options);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // True while the window is open. False, now and on every later call, when there is no real
  // display: no video device, only SDL's offscreen or dummy driver, or no window to be had.
  bool open_display() override;
  // Program time: real milliseconds since the host was made, times the speed.
  std::uint64_t now_ms() override;
  // Sleeps while it waits, waking at least every few tens of milliseconds to see whether the
  // run has been asked to end.
  void wait(const Framebuffer& screen, KeyQueue& keys,
            std::optional<std::uint64_t> deadline_ms) override;
  void poll(const Framebuffer& screen, KeyQueue& keys) override;

  // Observers are told of the screen whenever the program waits or polls.
  void add_observer(ScreenObserver& observer) { observers_.push_back(&observer); }
  // Tells the observers that the run has ended, with the screen as it stands.
  void finish(const Framebuffer& screen);

 private:
  class Window;
  enum class Display { kUntried, kOpen, kUnavailable };

  void show_if_changed(const Framebuffer& screen);
  void tell_observers(const Framebuffer& screen, std::optional<std::uint64_t> deadline_ms);
  void take_pending_events(KeyQueue& keys);
  // Real milliseconds to sleep until program time reaches `program_ms`.
  std::uint64_t real_ms_until(std::uint64_t program_ms);
  // Sleeps up to `timeout_ms` for the next event and handles what has arrived.
  void wait_for_events(std::uint64_t timeout_ms, KeyQueue& keys);
  // Throws ProgramExit when a signal has asked the run to end.
  void end_if_asked();

  WindowOptions options_;
  ScriptedKeyPlayer script_;
  std::vector<ScreenObserver*> observers_;
  std::chrono::steady_clock::time_point start_;
  Display display_ = Display::kUntried;
  std::unique_ptr<Window> window_;
  std::optional<std::uint64_t> shown_revision_;
};

// The largest whole factor by which the 640 x 480 screen fits into `width` x `height` pixels of
// desktop, at least 1.
int fitting_scale(int width, int height);

}  // namespace platform
