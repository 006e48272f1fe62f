/*
 * Turns the run's narration into a caption in the chosen language. take updates the scene, the
 * pass and the steps of the latest moment; text, moment_text and where only read that state and
 * fill in the language's patterns. Steps that share a time stamp are shown together, even across
 * the start of a pass, for which the earlier pass's steps are kept in carried_. The typed line has
 * to arrive through take_typed before the demonstration starts, since Q may be shown as it was
 * typed. The number helpers keep Q's text consistent with how the program reads it.
 */
#include "platform/run/captions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/core/decimal_scan.h"
#include "platform/run/float_decimal.h"

namespace platform {
namespace {

// One block a language. A step's words say what its picture shows: the gate rises and the
// opening under it widens, a level falls by so many rows. They name no cause that the picture
// would not bear out, such as more water flowing through a gate whose reach then falls.
constexpr CaptionLanguage kLanguages[] = {
    {.code = "uk",
     .words =
         {
             .title = "Титульний екран: натисніть будь-яку клавішу",
             .menu = "Меню: Enter — демонстрація, Esc — вихід",
             .prompt = "Введіть витрату Q (від 0 до 30) і натисніть Enter: менше 25 — мала, "
                       "від 25 до 27 — нормальна, понад 27 — велика",
             .flow = {"Мала витрата", "Нормальна витрата", "Велика витрата"},
             .pass = "прохід",
             .ends_after_pass = "демонстрація закінчиться після цього проходу",
             .reach_in = {"у верхньому б'єфі", "у середньому б'єфі", "у нижньому б'єфі"},
             .reach_of = {"верхній б'єф", "середній б'єф", "нижній б'єф"},
             .steps =
                 {
                     "вода наповнює %R",
                     "рівень води %I піднімається на %N",
                     "рівень води %I опускається на %N",
                     "датчик рівня %G подає сигнал регулятору %G: лінія сигналу %G блимає",
                     "регулятор %G вмикається",
                     "регулятор %G піднімає затвор %G: отвір під затвором ширшає",
                     "регулятор %G опускає затвор %G: отвір під затвором вужчає",
                 },
             .level_holds = "рівень води %I не змінюється",
             .stays_lit = "і світиться й у наступних проходах",
             .rows = {"рядок", "рядки", "рядків"},
             .plural = slavic_plural,
             .paused_at = "Пауза на %T с",
             .paused_in_pass = "Пауза на %T с проходу %P",
             .decimal_mark = ',',
             .comma_read = "програма читає Q до коми: Q = %Q; дробове число — з крапкою: %D",
             .window =
                 {
                     .paused = "пауза",
                     .pause_hint = "Пауза. Далі: клік або Pause. Крок: Пробіл, стрілка вправо "
                                   "або коліщатко.",
                     .paused_keys = "Далі: клік/Pause. Кадр: ← →. Етап: PgUp PgDn",
                     .saved = "Збережено ",
                     .not_saved = "Не збережено ",
                     .program = "canal — Канал: регулювання рівня води за нижнім б'єфом",
                     .leave_fullscreen = "Вийти з повного екрана: F11 або Alt+Enter",
                     .fill_screen = "На весь екран: F11",
                 },
         }},
    {.code = "en",
     .words =
         {
             .title = "Title screen: press any key",
             .menu = "Menu: Enter for the demonstration, Esc to leave",
             .prompt = "Type the flow rate Q (0 to 30) and press Enter: below 25 low, 25 to 27 "
                       "normal, above 27 high",
             .flow = {"Low flow", "Normal flow", "High flow"},
             .pass = "pass",
             .ends_after_pass = "the demonstration ends after this pass",
             .reach_in = {"in the upper reach", "in the middle reach", "in the lower reach"},
             .reach_of = {"the upper reach", "the middle reach", "the lower reach"},
             .steps =
                 {
                     "water fills %R",
                     "the water level %I rises by %N",
                     "the water level %I falls by %N",
                     "level sensor %G signals regulator %G: signal line %G flashes",
                     "regulator %G engages",
                     "regulator %G raises gate %G: the opening under the gate widens",
                     "regulator %G lowers gate %G: the opening under the gate narrows",
                 },
             .level_holds = "the water level %I does not change",
             .stays_lit = "and stays lit through the later passes",
             .rows = {"row", "rows", "rows"},
             .plural = english_plural,
             .paused_at = "Paused at %T s",
             .paused_in_pass = "Paused at %T s of pass %P",
             .decimal_mark = '.',
             .comma_read =
                 "the program reads Q up to the comma: Q = %Q; a decimal takes a point: %D",
             .window =
                 {
                     .paused = "paused",
                     .pause_hint = "Paused. Go on: click or Pause. Step: Space, the right arrow or "
                                   "the wheel.",
                     .paused_keys = "Go on: click/Pause. Frame: ← →. Step: PgUp PgDn",
                     .saved = "Saved ",
                     .not_saved = "Not saved ",
                     .program = "canal — Canal: downstream water-level regulation",
                     .leave_fullscreen = "Leave full screen: F11 or Alt+Enter",
                     .fill_screen = "Fill the screen: F11",
                 },
         }},
};

// Fills in a pattern: %G the gate's number, %R the reach, %I "in the reach", %N the rows.
std::string fill_in(const char* pattern, const CaptionWords& w, const Narration& step) {
  // The reach's value is the index into reach_of and reach_in, so those lists must keep its order.
  const auto reach = static_cast<std::size_t>(step.reach);
  std::string out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    // A lone % at the end is copied as it is. A % before any other letter than those below is
    // dropped together with that letter.
    if (p[0] != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    ++p;
    if (*p == 'G') out += std::to_string(step.gate);
    if (*p == 'R') out += w.reach_of[reach];
    if (*p == 'I') out += w.reach_in[reach];
    if (*p == 'N') {
      // The language's plural function picks the form: 1 gives "1 row" and 3 gives "3 rows" in
      // English.
      out +=
          std::to_string(step.rows) + " " + w.rows[static_cast<std::size_t>(w.plural(step.rows))];
    }
  }
  return out;
}

#if !defined(__cpp_lib_to_chars)
// `digits` (the significant digits of q) times ten to `exponent`, written without an exponent;
// a whole number is written exactly, as to_chars does.
std::string fixed_form(float q, const std::string& digits, int exponent) {
  // 0.05 has digits "5" and exponent -2: one zero goes after the point, giving "0.05".
  if (exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  // The count of digits before the point. 25.5 has digits "255" and exponent 1, so the point goes
  // after two of them.
  const auto whole = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() > whole) return digits.substr(0, whole) + "." + digits.substr(whole);
  // Reached when no digit is left for a fraction, as for 30 with digits "3". The sign is dropped
  // because the caller adds it.
  return whole_number_text(std::fabs(q));
}

// What to_chars gives for `q` where the C++ library lacks it for floating point (Emscripten's):
// the fewest significant digits that read back as q, in fixed form or with an exponent,
// whichever is shorter, fixed when they tie.
std::string shortest_decimal(float q) {
  std::string text;
  // Tries 1 to 9 significant digits; nine are enough to tell any two floats apart. A nan never
  // compares equal, so it runs to the end.
  for (int precision = 0; precision < 9; ++precision) {
    text = scientific_text(q, precision);
    if (scan_decimal(text).value == q) break;
  }
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return text;  // nan
  const bool negative = text[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  // For 30 the text is "3e+01" and the fixed form "30", which wins by length; 1e12 keeps its
  // exponent, as the fixed form is longer.
  const std::string fixed =
      (negative ? "-" : "") + fixed_form(q, digits, std::atoi(text.c_str() + e + 1));
  return fixed.size() <= text.size() ? fixed : text;
}
#endif

// The number at the start of a typed line, as the program's reading of Q takes it: after any
// blanks, the longest part that reads as a number; empty for none.
std::string number_typed(const std::string& typed) {
  const char* start = typed.c_str();
  while (*start == ' ' || *start == '\t')
    ++start;
  // The typed line "25,5" gives "25", since the number ends at the comma. With no number the
  // length is 0 and the result empty.
  return std::string(start, scan_decimal(start).length);
}

// Fills in the comma's note: %Q the Q read, %D the typed line with a point for the comma.
std::string comma_note(const char* pattern, const std::string& typed) {
  std::string with_point = typed;
  std::replace(with_point.begin(), with_point.end(), ',', '.');
  std::string out;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (p[0] == '%' && (p[1] == 'Q' || p[1] == 'D')) {
      const std::string read = number_typed(typed);
      // For "25,5", %Q becomes "25" and %D "25.5". A line with no number before the comma shows
      // "?" for %Q.
      out += p[1] == 'Q' ? (read.empty() ? "?" : read) : number_typed(with_point);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace

// The result is an index into CaptionWords::rows. English skips the middle form, so its table
// repeats the plural there.
int english_plural(int n) {
  return n == 1 ? 0 : 2;
}

// Picks the form for one, few or many by the last digits, with the teens as exceptions: 1 and 21
// give 0, 3 and 22 give 1, while 5, 11, 12 and 25 give 2.
int slavic_plural(int n) {
  const int last = n % 10;
  const int last_two = n % 100;
  if (last == 1 && last_two != 11) return 0;
  if (last >= 2 && last <= 4 && (last_two < 12 || last_two > 14)) return 1;
  return 2;
}

// The span points at a table that lasts as long as the program, so it may be kept.
std::span<const CaptionLanguage> caption_languages() {
  return kLanguages;
}

// Needs at least one language, the first being the default. Both members point into the caller's
// table, which must outlive this object and its copies.
Captions::Captions(std::span<const CaptionLanguage> languages)
    : languages_(languages), words_(&languages.front().words) {}

void Captions::set_language(std::string_view code) {
  // Set first, so an unknown code falls back to the first language rather than keeping the
  // previous one.
  words_ = &languages_.front().words;
  for (const CaptionLanguage& language : languages_) {
    if (language.code == code) words_ = &language.words;
  }
}

std::string q_text(float q) {
  // A number too large for a float, which reads as infinity again, in place of to_chars's "inf".
  // Its "e" also lets take_demonstration prefer the typed text.
  if (std::isinf(q)) return q > 0 ? "1e999" : "-1e999";
#if defined(__cpp_lib_to_chars)
  char buffer[32];
  // 32 bytes are ample for the shortest form of a float, so the result is not checked for an
  // error. to_chars writes no terminating zero, hence the end pointer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, q);
  return std::string(buffer, result.ptr);
#else
  return shortest_decimal(q);
#endif
}

void Captions::take(const Narration& narration, std::optional<std::uint64_t> at_ms) {
  switch (narration.kind) {
    case Narration::Kind::kTitle:
    case Narration::Kind::kMenu:
    case Narration::Kind::kPrompt:
      // A new screen forgets the steps and the typed line. The demonstration keeps the typed line,
      // as it compares it with Q.
      scene_ = narration.kind;
      steps_.clear();
      carried_.clear();
      typed_.clear();
      return;
    case Narration::Kind::kDemonstration:
      return take_demonstration(narration);
    case Narration::Kind::kPass:
      return take_pass(narration, at_ms);
    case Narration::Kind::kStep:
      return take_step(narration, at_ms);
  }
}

void Captions::take_demonstration(const Narration& narration) {
  scene_ = narration.kind;
  q_ = narration.q;
  // A Q too large for a short decimal ("1e+12") is written as it was typed.
  const std::string typed = number_typed(typed_);
  const bool reads_back = !typed.empty() && scan_decimal(typed).value == q_;
  // The typed text is used only if it reads back as the very Q of the run and Q's own text has an
  // exponent. Typed "1000000000000" is kept over "1e+12"; for typed "25" q_typed_ stays empty and
  // q_text writes it.
  q_typed_ = reads_back && q_text(q_).find('e') != std::string::npos ? typed : "";
  flow_ = narration.flow;
  pass_ = 0;
  steps_.clear();
  carried_.clear();
  // Each demonstration starts with no regulator engaged, so the first engagement of each is
  // pointed out anew.
  engaged_[0] = engaged_[1] = false;
}

// A copy of this state as it would stand so many passes and milliseconds later. The steps, Q and
// the language are unchanged; a time or a carried pass that is not set is left alone.
Captions Captions::shifted(int passes, std::uint64_t ms) const {
  Captions later = *this;
  later.pass_ += passes;
  if (!later.carried_.empty()) later.carried_pass_ += passes;
  if (later.steps_at_) *later.steps_at_ += ms;
  return later;
}

// Languages are compared by address, not by content: two equal tables at different places make the
// captions differ. carried_pass_ counts only while something is carried, as it otherwise holds a
// leftover number.
bool Captions::operator==(const Captions& other) const {
  return languages_.data() == other.languages_.data() && words_ == other.words_ &&
         scene_ == other.scene_ && q_ == other.q_ && flow_ == other.flow_ && pass_ == other.pass_ &&
         engaged_[0] == other.engaged_[0] && engaged_[1] == other.engaged_[1] &&
         typed_ == other.typed_ && q_typed_ == other.q_typed_ && steps_ == other.steps_ &&
         steps_at_ == other.steps_at_ && carried_ == other.carried_ &&
         (carried_.empty() || carried_pass_ == other.carried_pass_);
}

void Captions::take_pass(const Narration& narration, std::optional<std::uint64_t> at_ms) {
  carried_.clear();
  // The steps that ended the last pass at this very moment would vanish unseen, so they are
  // carried over. at_ms is tested on its own because two missing times would compare equal.
  if (at_ms && steps_at_ == at_ms) {
    drop_instant_fills();
    carried_ = std::move(steps_);
    // Saved before pass_ is overwritten: the carried steps belong to the pass just ended.
    carried_pass_ = pass_;
  }
  pass_ = narration.pass;
  // Also settles the vector after the move. steps_at_ is left as it was, so that a first step of
  // the new pass at the same moment still finds the carried ones.
  steps_.clear();
}

void Captions::take_step(const Narration& narration, std::optional<std::uint64_t> at_ms) {
  const bool same_moment = at_ms && steps_at_ == at_ms;
  if (same_moment) {
    // An earlier water fill followed by another step at the same moment is removed. The new step
    // is added later, so a fill that comes last stays.
    drop_instant_fills();
  } else {
    // Time has moved on, or is not known: the new step stands alone. After steps at 5000 and 5000,
    // one at 5200 clears both and whatever was carried.
    steps_.clear();
    carried_.clear();
  }
  steps_at_ = at_ms;
  Step step{narration};
  // The range check guards the two-element engaged_, whose index is the gate's number less one.
  if (narration.step == StepKind::kRegulatorEngagement && narration.gate >= 1 &&
      narration.gate <= 2) {
    bool& engaged = engaged_[narration.gate - 1];
    // True only for the gate's first engagement in this demonstration; step_text then adds that it
    // stays lit.
    step.first_engagement = !engaged;
    engaged = true;
  }
  steps_.push_back(step);
}

void Captions::drop_instant_fills() {
  std::erase_if(steps_,
                [](const Step& step) { return step.narration.step == StepKind::kWedgeFill; });
}

// Replaces the whole line; it is not appended to.
void Captions::take_typed(std::string typed) {
  typed_ = std::move(typed);
}

std::string Captions::step_text(const Step& step) const {
  const Narration& n = step.narration;
  const bool on_reach = n.step == StepKind::kWedgeFill || n.step == StepKind::kLevelRise ||
                        n.step == StepKind::kLevelDrop;
  // A step on a reach with no rows moved says the level holds, instead of rising by 0 rows.
  // Otherwise the kind is the index, so each language must list its steps in the order of
  // StepKind.
  const char* pattern = on_reach && n.rows == 0 ? words_->level_holds
                                                : words_->steps[static_cast<std::size_t>(n.step)];
  std::string out = fill_in(pattern, *words_, n);
  if (step.first_engagement) out += std::string(" ") + words_->stays_lit;
  return out;
}

std::string Captions::steps_text(const std::vector<Step>& steps) const {
  std::string out;
  for (std::size_t i = 0; i < steps.size(); ++i)
    out += (i == 0 ? "" : "; ") + step_text(steps[i]);
  return out;
}

namespace {

// Tenths of a second, with the language's decimal mark: "3.2", "3,2".
std::string seconds_text(std::uint64_t ms, char decimal_mark) {
  // Cuts off rather than rounds: 3290 ms is 32 tenths, "3.2", so the text never runs ahead of the
  // time.
  const std::uint64_t tenths = ms / 100;
  return std::to_string(tenths / 10) + decimal_mark + std::to_string(tenths % 10);
}

}  // namespace

std::string Captions::where(std::uint64_t at_ms, std::optional<std::uint64_t> into_pass_ms) const {
  const CaptionWords& w = *words_;
  // The time within the pass is used only when it is given and a pass has begun; otherwise the
  // run's time and the shorter pattern are. 3290 ms into pass 2 reads "Paused at 3.2 s of pass 2".
  const bool in_pass = into_pass_ms && pass_ > 0;
  std::string out;
  for (const char* p = in_pass ? w.paused_in_pass : w.paused_at; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 'T') {
      out += seconds_text(in_pass ? *into_pass_ms : at_ms, w.decimal_mark);
      ++p;
    } else if (p[0] == '%' && p[1] == 'P') {
      out += std::to_string(pass_);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Shorter than text(): only the latest step, or the pass before its first step, or nothing before
// the first pass.
std::string Captions::moment_text() const {
  if (!steps_.empty()) return step_text(steps_.back());
  if (pass_ > 0) return std::string(words_->pass) + " " + std::to_string(pass_);
  return "";
}

std::string Captions::prompt_text() const {
  const CaptionWords& w = *words_;
  if (typed_.empty()) return w.prompt;
  std::string out = "Q = " + typed_ + " · " + w.prompt;
  // The note appears as soon as a comma is typed, while the line can still be corrected.
  if (typed_.find(',') != std::string::npos) out += " · " + comma_note(w.comma_read, typed_);
  return out;
}

std::string Captions::text(bool key_waiting) const {
  const CaptionWords& w = *words_;
  switch (scene_) {
    case Narration::Kind::kTitle:
      return w.title;
    case Narration::Kind::kMenu:
      return w.menu;
    case Narration::Kind::kPrompt:
      return prompt_text();
    default:
      break;
  }
  std::string out = w.flow[static_cast<std::size_t>(flow_)];
  // The typed form, when kept, replaces the computed one.
  out += ", Q = " + (q_typed_.empty() ? q_text(q_) : q_typed_);
  // Carried steps come before the current pass, in the order things happened: "Low flow, Q = 20 ·
  // pass 1 · ... · pass 2 · ...".
  if (!carried_.empty()) {
    out += std::string(" · ") + w.pass + " " + std::to_string(carried_pass_) + " · " +
           steps_text(carried_);
  }
  if (pass_ > 0) out += std::string(" · ") + w.pass + " " + std::to_string(pass_);
  if (!steps_.empty()) out += " · " + steps_text(steps_);
  // Before the first pass there is none to end after, so a waiting key is not mentioned.
  if (key_waiting && pass_ > 0) out += std::string(" · ") + w.ends_after_pass;
  return out;
}

}  // namespace platform
