#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/graphics.h"
#include "platform/run/screen_observer.h"
#include "src/scheme/scheme.h"
#include "src/steps/steps.h"
#include "tests/headless_machine.h"

namespace canal_test {

// A headless session installed for the lifetime of one test (headless_machine.h), with what
// tests of single operations and of whole runs look at.
class TestMachine : public HeadlessMachine {
 public:
  using HeadlessMachine::HeadlessMachine;

  // Runs `body` on this machine. Returns the exit status when it ended the program
  // (platform::exit or a stop of the headless run), nothing when it returned.
  std::optional<int> run(const std::function<void()>& body) {
    return platform::exit_status_of(body);
  }

  // Starts graphics as the program does, for tests of single operations.
  void start_graphics() {
    std::int16_t driver = platform::kDetect;
    std::int16_t mode = 0;
    platform::initgraph(&driver, &mode, "");
  }

  // Tells the observers that the run has ended.
  void finish() { timeline().finish(machine.screen); }
  // Why the timeline stopped the run, e.g. "no key left in the script"; empty otherwise.
  std::string stop_reason() const { return timeline().stop().text(); }

  std::uint8_t pixel(int x, int y) const { return machine.screen.at(x, y); }
  std::uint64_t now_ms() { return timeline().now_ms(); }
  std::string terminal() const { return terminal_out.str(); }

  // Counts the pixels of `colour` in the rectangle [x0, x1] x [y0, y1].
  int count(int x0, int y0, int x1, int y1, int colour) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x)
        n += machine.screen.at(x, y) == colour ? 1 : 0;
    }
    return n;
  }
  // Counts the pixels of `colour` on the whole screen.
  int count(int colour) const {
    return count(0, 0, platform::kScreenWidth - 1, platform::kScreenHeight - 1, colour);
  }
};

// Records what a run tells its observers: every advance of program time with a probe taken of
// the screen as it stood (its revision, unless the caller chooses what to look at), every
// narration, and the end.
template <typename Probe = std::uint64_t>
class Recorder : public platform::ScreenObserver {
 public:
  struct Advance {
    std::uint64_t from_ms;
    std::uint64_t to_ms;
    Probe probe;
    bool operator==(const Advance&) const requires std::equality_comparable<Probe>
    = default;
  };
  struct Told {
    std::uint64_t at_ms;
    platform::Narration narration;
  };
  using ProbeFunction = std::function<Probe(const platform::Framebuffer& screen)>;

  Recorder() requires std::same_as<Probe, std::uint64_t>
      : probe_([](const platform::Framebuffer& screen) { return screen.revision(); }) {}
  explicit Recorder(ProbeFunction probe) : probe_(std::move(probe)) {}

  void on_advance(std::uint64_t from_ms, std::uint64_t to_ms,
                  const platform::Framebuffer& screen) override {
    advances.push_back({from_ms, to_ms, probe_(screen)});
  }
  void on_narration(std::uint64_t at_ms, const platform::Narration& narration) override {
    narrations.push_back({at_ms, narration});
  }
  void on_end(std::uint64_t end_ms, const platform::Framebuffer&) override { ended_ms = end_ms; }

  std::vector<Advance> advances;
  std::vector<Told> narrations;
  std::optional<std::uint64_t> ended_ms;

 private:
  ProbeFunction probe_;
};

// Both gates where every demonstration starts them (gate 2: x1, y1, y2; gate 1: x12, y12, y23),
// and the counters at 0.
inline canal::PassState start_state() {
  return {450, 235, 360, 150, 195, 320, 0, 0, 0, 0};
}

// The scheme with the gates where `s` has them, as every pass draws it.
inline void draw_scheme_of(const canal::PassState& s) {
  canal::draw_scheme(s.x1, s.y1, s.y2, s.y12);
}

namespace picture {

// The colour a picture character stands for: '.' is 0, '1'..'9' and 'a'..'f' are 1 to 15, and
// '#' is `ink`; -1 for any other character.
inline int colour_of(char c, int ink) {
  if (c == '.') return 0;
  if (c == '#') return ink;
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline char char_of(int colour) {
  return colour == 0 ? '.' : "0123456789abcdef"[colour & 15];
}

// The screen's pixels under the picture, written in the picture's characters.
inline std::vector<std::string> shown(const platform::Framebuffer& screen, int left, int top,
                                      const std::vector<std::string_view>& rows) {
  std::vector<std::string> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const int x = left + static_cast<int>(c);
      const int y = top + static_cast<int>(r);
      line += platform::Framebuffer::contains(x, y) ? char_of(screen.at(x, y)) : '?';
    }
    out.push_back(line);
  }
  return out;
}

inline bool inside(const std::vector<std::string_view>& rows, int left, int top, int x, int y) {
  if (y < top || y >= top + static_cast<int>(rows.size())) return false;
  return x >= left && x < left + static_cast<int>(rows[static_cast<std::size_t>(y - top)].size());
}

// Counts the pixels of the picture that the screen does not show, naming the first in `report`.
inline int count_wrong(const platform::Framebuffer& screen, int left, int top,
                       const std::vector<std::string_view>& rows, int ink, std::ostream& report) {
  int wrong = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const int x = left + static_cast<int>(c);
      const int y = top + static_cast<int>(r);
      if (platform::Framebuffer::contains(x, y) && screen.at(x, y) == colour_of(rows[r][c], ink))
        continue;
      if (wrong++ == 0) report << "first wrong pixel at (" << x << ", " << y << ")\n";
    }
  }
  return wrong;
}

// Counts the pixels outside the picture that are not colour 0, naming the first in `report`.
inline int count_stray(const platform::Framebuffer& screen, int left, int top,
                       const std::vector<std::string_view>& rows, std::ostream& report) {
  int stray = 0;
  for (int y = 0; y < platform::kScreenHeight; ++y) {
    for (int x = 0; x < platform::kScreenWidth; ++x) {
      if (screen.at(x, y) == 0 || inside(rows, left, top, x, y)) continue;
      if (stray++ == 0) {
        report << "drawn outside the picture, first at (" << x << ", " << y << ") in colour "
               << int{screen.at(x, y)} << '\n';
      }
    }
  }
  return stray;
}

// What differs between the screen and the picture, or nothing.
inline std::optional<std::string> difference(const platform::Framebuffer& screen, int left, int top,
                                             const std::vector<std::string_view>& rows, int ink) {
  std::ostringstream report;
  const int wrong = count_wrong(screen, left, top, rows, ink, report);
  const int stray = count_stray(screen, left, top, rows, report);
  if (wrong == 0 && stray == 0) return std::nullopt;
  report << wrong << " pixels differ, " << stray << " drawn outside; expected | shown:\n";
  const std::vector<std::string> actual = shown(screen, left, top, rows);
  for (std::size_t r = 0; r < rows.size(); ++r)
    report << "  " << rows[r] << " | " << actual[r] << '\n';
  return report.str();
}

}  // namespace picture

// Expects the screen to show `rows` with their top-left corner at (left, top), one character a
// pixel: '.' is colour 0, '1'..'9' and 'a'..'f' are colours 1 to 15, and '#' is the current
// drawing colour. Everything outside the picture must be colour 0: it is all that was drawn.
// A failure is reported at the caller's line, with the picture as the screen shows it.
inline void expect_picture(const TestMachine& m, int left, int top,
                           const std::vector<std::string_view>& rows,
                           const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  const auto difference =
      picture::difference(m.machine.screen, left, top, rows, m.machine.draw.colour);
  if (difference) ADD_FAILURE_AT(file, line) << *difference;
}

}  // namespace canal_test
