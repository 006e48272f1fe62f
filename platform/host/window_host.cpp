/*
 * Runs a real run's window without linking the display library: the window module is found next to
 * the installed program, opened with dlopen and reached through an entry point looked up by name.
 * The host tries to open its window once and keeps the outcome in `display_`; drawing, input and
 * captions are passed on only while that says open. Time is counted from the host's construction,
 * and sleeping happens in the window's own wait or, without a window, in a poll on the end
 * signal's descriptor. A broken display connection comes back through a plain function that finds
 * the host by a global pointer and ends the process.
 */
#include "platform/host/window_host.h"

#include <dlfcn.h>
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>

#include "platform/run/end_signals.h"

#ifndef CANAL_WINDOW_MODULE_DIR
// Joined to the program's directory, so a program in /opt/x/bin looks in /opt/x/bin/../lib/canal;
// an absolute path defined by the build would replace that directory altogether.
#define CANAL_WINDOW_MODULE_DIR "../lib/canal"
#endif

namespace platform {
namespace {

constexpr const char* kModuleName = "canal-window.so";

// The host whose window is open: the X connection's loss reaches it through a plain function.
WindowHost* g_open_host = nullptr;

// The module's entry point, or why there is none. The module is opened once and stays, as the
// display libraries it brings expect.
struct WindowModule {
  // Null exactly when loading failed, and then `error` says why.
  OpenWindowDisplay open = nullptr;
  std::string error;
  // Kept so that the comparison window's entry point can be looked up in the same module.
  void* handle = nullptr;
};

// Where the module is: under lib/canal of the installation the program belongs to, or, in a
// build tree, beside the program.
WindowModule load_module() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {nullptr, "cannot find the program's own file: " + error.message()};
  const std::filesystem::path here = program.parent_path();
  const std::filesystem::path installed = here / CANAL_WINDOW_MODULE_DIR / kModuleName;
  // The installed place goes first. A candidate that exists but doesn't load or lacks the entry
  // point ends the search with its error; only an absent one lets the next be tried.
  for (const std::filesystem::path& path : {installed, here / kModuleName}) {
    if (!std::filesystem::exists(path, error)) continue;
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not at a later
    // call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) return {nullptr, dlerror()};
    auto* open = reinterpret_cast<OpenWindowDisplay>(dlsym(module, kOpenWindowDisplaySymbol));
    if (open == nullptr) return {nullptr, path.string() + " is not this version's window module"};
    return {open, "", module};
  }
  return {nullptr, std::string("no ") + kModuleName + " in " + installed.parent_path().string()};
}

const WindowModule& window_module() {
  // A failed load is remembered too: later callers get the same error without another search.
  static const WindowModule module = load_module();
  return module;
}

}  // namespace

OpenComparisonDisplay comparison_display_opener(std::string& why_none) {
  const WindowModule& module = window_module();
  if (module.open == nullptr) {
    why_none = "canal: cannot load the window (" + module.error + "); use --headless";
    return nullptr;
  }
  auto* open =
      reinterpret_cast<OpenComparisonDisplay>(dlsym(module.handle, kOpenComparisonDisplaySymbol));
  if (open == nullptr) why_none = "canal: the window module is not this version's; use --headless";
  return open;
}

WindowHost::WindowHost(WindowOptions options)
    : options_(std::move(options)), start_(std::chrono::steady_clock::now()) {}

// `window_` is still alive in this body, so its counts can be printed before the member is
// destroyed.
WindowHost::~WindowHost() {
  if (g_open_host == this) g_open_host = nullptr;
  if (window_ && std::getenv("CANAL_DISPLAY_STATS") != nullptr) print_stats();
}

bool WindowHost::open_display() {
  if (display_ != Display::kUntried) return display_ == Display::kOpen;
  // Set before anything can fail, so each early return below leaves the answer for later calls at
  // false.
  display_ = Display::kUnavailable;
  const WindowModule& module = window_module();
  if (module.open == nullptr) {
    why_no_window_ = "canal: cannot load the window (" + module.error + "); use --headless";
    return false;
  }
  // Set before the module opens the window, so a connection lost during opening already finds this
  // host.
  g_open_host = this;
  const WindowDisplayOptions options{
      .scale = options_.scale,
      .fullscreen = options_.fullscreen,
      .filter = options_.filter,
      .band = options_.caption,
      .band_font = &fonts::kConsole8x16,
      .notes = &notes(),
      .wake_fd = end_signal_wake_fd(),
      .on_connection_lost = lose_display,
      .leave_fullscreen_hint = window_hints(options_.language).leave_fullscreen,
      .fill_screen_hint = window_hints(options_.language).fill_screen};
  window_.reset(module.open(options));
  if (!window_) {
    g_open_host = nullptr;
    why_no_window_ = "canal: no display for the window: set DISPLAY, or use --headless";
    return false;
  }
  display_ = Display::kOpen;
  return true;
}

void WindowHost::lose_display() {
  WindowHost* host = g_open_host;
  if (host != nullptr) {
    // Comes before the callback, so that anything it presents or collects through this host stays
    // out of the broken library.
    host->display_ = Display::kLost;  // from here on nothing goes to the display
    if (host->options_.on_display_lost) host->options_.on_display_lost();
  }
  std::ostream& notes = host != nullptr ? host->notes() : std::cerr;
  notes << "canal: lost the display\n";
  notes.flush();
  std::fflush(nullptr);
  // _Exit runs no destructors or exit handlers, hence the explicit flushes above.
  std::_Exit(1);
}

std::ostream& WindowHost::notes() const {
  return options_.notes != nullptr ? *options_.notes : std::cerr;
}

void WindowHost::print_stats() const {
  const WindowDisplay::Pushed& pushed = window_->pushed();
  const auto since_start = [&](std::chrono::steady_clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - start_).count();
  };
  // The bytes of the others are what remains: 1000 in all, 600 whole and 100 for the band leave
  // 300. The first picture's time is -1 when none was shown.
  notes() << "canal: pushed " << pushed.pictures << " pictures to the display, " << pushed.bytes
          << " bytes in " << pushed.rectangles << " rectangles; " << pushed.whole
          << " whole window, " << pushed.whole_bytes << " bytes; the others "
          << pushed.bytes - pushed.whole_bytes - pushed.band_bytes << " bytes for "
          << pushed.changed_bytes << " that changed; the band " << pushed.band_bytes
          << " bytes; the first at " << (pushed.first_shown ? since_start(*pushed.first_shown) : -1)
          << " ms; woke " << wakes_ << " times in " << since_start(std::chrono::steady_clock::now())
          << " ms\n";
}

std::uint64_t WindowHost::clock_ms() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start_)
                                        .count());
}

void WindowHost::present(const Framebuffer& screen, const Region& changed) {
  if (display_ == Display::kOpen) window_->present(screen, changed);
}

void WindowHost::collect(HostInput& input) {
  // The first call asks for the caption language ahead of any key, with or without a window.
  if (!std::exchange(language_asked_, true)) {
    input.control(HostControl{HostControl::Kind::kLanguage, 1.0, options_.language});
  }
  if (display_ == Display::kOpen) window_->collect(input);
}

void WindowHost::sleep_until(std::optional<std::uint64_t> clock_ms) {
  std::optional<int> timeout;
  if (clock_ms) {
    const std::uint64_t now = this->clock_ms();
    if (*clock_ms <= now) return;
    // The return above keeps the unsigned difference from wrapping: 1500 at 1200 waits 300 ms.
    // Longer waits are cut to what an int holds.
    timeout = static_cast<int>(std::min<std::uint64_t>(*clock_ms - now, INT32_MAX));
  }
  ++wakes_;
  if (display_ == Display::kOpen) {
    window_->wait(timeout);
    return;
  }
  // Without a window, only an end signal wakes the wait before its time.
  pollfd signal{end_signal_wake_fd(), POLLIN, 0};
  ::poll(&signal, signal.fd >= 0 ? 1 : 0, timeout.value_or(-1));
}

void WindowHost::indicate(const Indication& indication) {
  if (display_ != Display::kOpen) return;
  window_->set_title(window_title(indication, options_.language));
  window_->set_band(band_text(indication, options_.language));
  window_->set_demonstration(indication.scene == Narration::Kind::kDemonstration);
}

}  // namespace platform
