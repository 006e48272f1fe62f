#include "platform/host/window_host.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "platform/host/window_host_keys.h"

namespace platform {
namespace {

// The longest a wait sleeps before it looks at the signal flag again.
constexpr std::uint64_t kWakeIntervalMs = 50;
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr const char* kTitle = "canal — Канал: регулювання рівня води за нижнім б'єфом";

volatile std::sig_atomic_t g_end_requested = 0;

void request_end(int /*signal*/) {
  g_end_requested = 1;
}

// SIGINT and SIGTERM only raise a flag while installed; waits and polls act on it, so that the
// program ends through ProgramExit and the window is closed cleanly.
class EndSignals {
 public:
  EndSignals() {
    g_end_requested = 0;
    struct sigaction action {};
    action.sa_handler = request_end;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_int_);
    sigaction(SIGTERM, &action, &previous_term_);
  }
  ~EndSignals() {
    sigaction(SIGINT, &previous_int_, nullptr);
    sigaction(SIGTERM, &previous_term_, nullptr);
  }
  EndSignals(const EndSignals&) = delete;
  EndSignals& operator=(const EndSignals&) = delete;

 private:
  struct sigaction previous_int_ {};
  struct sigaction previous_term_ {};
};

// SDL's stand-in drivers that draw nowhere a person can see.
bool is_real_driver(const char* driver) {
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
         std::strcmp(driver, "dummy") != 0;
}

KeyModifiers modifiers_of(std::uint16_t mod) {
  return {.ctrl = (mod & KMOD_CTRL) != 0,
          .alt = (mod & KMOD_ALT) != 0,
          .num_lock = (mod & KMOD_NUM) != 0};
}

}  // namespace

int fitting_scale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

// The SDL side of the host: the window, its renderer and the texture the screen is copied to.
class WindowHost::Window {
 public:
  // Starts SDL video and opens the window; nothing when there is no real display.
  static std::unique_ptr<Window> open(const WindowOptions& options) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return nullptr;
    std::unique_ptr<Window> window(new Window);  // from here on its destructor quits SDL
    if (!window->create(options)) return nullptr;
    return window;
  }

  ~Window() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window_);
    }
    SDL_Quit();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Copies the screen into the texture through the palette and shows it.
  void show(const Framebuffer& screen) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < kScreenHeight; ++y) {
      auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * pitch);
      const std::uint8_t* in = screen.row(y);
      for (int x = 0; x < kScreenWidth; ++x)
        out[x] = kOpaque | kPaletteRgb[in[x] & 0x0F];
    }
    SDL_UnlockTexture(texture_);
    render();
  }

  // Handles one event, delivering its keys; throws ProgramExit when the window is closed.
  void handle(const SDL_Event& event, KeyQueue& keys) {
    switch (event.type) {
      case SDL_QUIT:
        throw ProgramExit{0};
      case SDL_WINDOWEVENT:
        handle_window_event(event.window);
        break;
      case SDL_KEYDOWN:
        handle_key_down(event.key, keys);
        break;
      case SDL_TEXTINPUT:
        handle_text(event.text.text, keys);
        break;
      default:
        break;
    }
  }

 private:
  Window() = default;

  bool create(const WindowOptions& options) {
    if (!is_real_driver(SDL_GetCurrentVideoDriver())) return false;
    const int scale = options.scale > 0 ? options.scale : desktop_scale();
    const std::uint32_t flags =
        SDL_WINDOW_RESIZABLE |
        (options.fullscreen ? std::uint32_t{SDL_WINDOW_FULLSCREEN_DESKTOP} : 0u);
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kScreenWidth * scale, kScreenHeight * scale, flags);
    if (window_ == nullptr) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest: pixels stay sharp
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return false;
    // Whole-factor scaling of the logical screen, letterboxed in whatever size the window has.
    SDL_RenderSetLogicalSize(renderer_, kScreenWidth, kScreenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 kScreenWidth, kScreenHeight);
    if (texture_ == nullptr) return false;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    show(*std::make_unique<Framebuffer>());  // black until the program first waits
    SDL_StartTextInput();
    signals_.emplace();
    return true;
  }

  static int desktop_scale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return fitting_scale(usable.w, usable.h);
  }

  void render() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void handle_window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
      case SDL_WINDOWEVENT_CLOSE:
        throw ProgramExit{0};
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        render();  // the texture still holds the last screen shown
        break;
      default:
        break;
    }
  }

  void handle_key_down(const SDL_KeyboardEvent& event, KeyQueue& keys) {
    const KeyPress press =
        map_key_press(event.keysym.sym, event.keysym.scancode, modifiers_of(event.keysym.mod));
    // Typed text follows the key press that made it, so each press decides about the next text.
    swallow_next_text_ = press.swallows_text;
    if (press.toggles_fullscreen) {
      if (event.repeat == 0) toggle_fullscreen();
      return;
    }
    for (const std::uint8_t code : press.codes)
      keys.push(code);
  }

  void handle_text(const char* text, KeyQueue& keys) {
    if (std::exchange(swallow_next_text_, false)) return;
    for (const std::uint8_t code : map_typed_text(text))
      keys.push(code);
  }

  void toggle_fullscreen() {
    const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    render();
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool swallow_next_text_ = false;
  std::optional<EndSignals> signals_;  // restored after SDL has been shut down
};

WindowHost::WindowHost(WindowOptions options)
    : options_(std::move(options)),
      script_(std::move(options_.keys)),
      start_(std::chrono::steady_clock::now()) {}

WindowHost::~WindowHost() = default;

bool WindowHost::open_display() {
  if (display_ == Display::kUntried) {
    window_ = Window::open(options_);
    display_ = window_ ? Display::kOpen : Display::kUnavailable;
  }
  return display_ == Display::kOpen;
}

std::uint64_t WindowHost::now_ms() {
  const std::chrono::duration<double, std::milli> elapsed =
      std::chrono::steady_clock::now() - start_;
  return static_cast<std::uint64_t>(elapsed.count() * options_.speed);
}

std::uint64_t WindowHost::real_ms_until(std::uint64_t program_ms) {
  const std::uint64_t now = now_ms();
  if (program_ms <= now) return 0;
  return static_cast<std::uint64_t>(
      std::ceil(static_cast<double>(program_ms - now) / options_.speed));
}

void WindowHost::wait(const Framebuffer& screen, KeyQueue& keys,
                      std::optional<std::uint64_t> deadline_ms) {
  show_if_changed(screen);
  tell_observers(screen, deadline_ms);
  take_pending_events(keys);
  while (true) {
    const std::uint64_t now = now_ms();
    if (deadline_ms ? now >= *deadline_ms : !keys.empty()) return;
    // Wake for the deadline or for the next scripted key, whichever comes first.
    std::uint64_t sleep_ms = kWakeIntervalMs;
    if (deadline_ms) sleep_ms = std::min(sleep_ms, real_ms_until(*deadline_ms));
    if (const auto key_ms = script_.next_time())
      sleep_ms = std::min(sleep_ms, real_ms_until(*key_ms));
    wait_for_events(sleep_ms, keys);
  }
}

void WindowHost::poll(const Framebuffer& screen, KeyQueue& keys) {
  show_if_changed(screen);
  tell_observers(screen, std::nullopt);
  take_pending_events(keys);
}

void WindowHost::finish(const Framebuffer& screen) {
  const std::uint64_t now = now_ms();
  for (ScreenObserver* observer : observers_)
    observer->on_end(now, screen);
}

void WindowHost::tell_observers(const Framebuffer& screen,
                                std::optional<std::uint64_t> deadline_ms) {
  if (observers_.empty()) return;
  const std::uint64_t now = now_ms();
  for (ScreenObserver* observer : observers_) {
    observer->on_advance(now, deadline_ms.value_or(now), screen);
  }
}

void WindowHost::show_if_changed(const Framebuffer& screen) {
  if (!window_ || shown_revision_ == screen.revision()) return;
  window_->show(screen);
  shown_revision_ = screen.revision();
}

void WindowHost::take_pending_events(KeyQueue& keys) {
  SDL_Event event;
  while (window_ && SDL_PollEvent(&event) != 0)
    window_->handle(event, keys);
  script_.press_due(now_ms(), keys);
  end_if_asked();
}

void WindowHost::wait_for_events(std::uint64_t timeout_ms, KeyQueue& keys) {
  if (!window_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return;
  }
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout_ms)) != 0) {
    window_->handle(event, keys);
  }
  take_pending_events(keys);
}

void WindowHost::end_if_asked() {
  if (g_end_requested != 0) throw ProgramExit{0};
}

}  // namespace platform
