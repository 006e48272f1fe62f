#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/host/key_script.h"
#include "platform/host/screen_observer.h"
#include "platform/host/scripted_key_player.h"

namespace platform {

// A host without a window, on a virtual clock: delay advances program time without sleeping,
// and a wait for a key jumps to the next scripted key. The run stops with status 3 when the
// program waits for a key and the script has none left, or when program time passes the limit.
class HeadlessHost : public Host {
 public:
  // Without `until_ms` the limit is one hour of program time after the last scripted key.
  explicit HeadlessHost(std::vector<ScriptedKeys> script,
                        std::optional<std::uint64_t> until_ms = std::nullopt);

  bool open_display() override;
  std::uint64_t now_ms() override { return now_ms_; }
  void wait(const Framebuffer& screen, KeyQueue& keys,
            std::optional<std::uint64_t> deadline_ms) override;
  void poll(const Framebuffer& screen, KeyQueue& keys) override;

  void add_observer(ScreenObserver& observer) { observers_.push_back(&observer); }
  // Tells the observers that the run has ended, with the screen as it stands.
  void finish(const Framebuffer& screen);

  // For tests: every open_display from the `call`-th on (counting from 1) finds no display.
  void fail_display_from_call(int call) { fail_display_from_call_ = call; }
  int display_calls() const { return display_calls_; }

  // Why the run stopped with status 3, e.g. "no key left in the script"; empty otherwise.
  const std::string& stop_reason() const { return stop_reason_; }
  std::uint64_t limit_ms() const { return limit_ms_; }

 private:
  void advance_to(std::uint64_t time_ms, const Framebuffer& screen);
  [[noreturn]] void stop(std::string reason);

  ScriptedKeyPlayer script_;
  std::uint64_t now_ms_ = 0;
  std::uint64_t limit_ms_;
  std::vector<ScreenObserver*> observers_;
  int fail_display_from_call_ = 0;
  int display_calls_ = 0;
  std::string stop_reason_;
};

}  // namespace platform
