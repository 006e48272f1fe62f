#pragma once

#include <string>

namespace platform {

// Decimal forms of a float, written exactly as the C library's printf writes them, but from
// the float's exact binary value with integer arithmetic alone: the browser build carries no
// long double formatting for them (a twentieth of its program).

// printf's "%.*e" of `value`, `precision` from 0 to 9: its exact value rounded to
// `precision` + 1 significant digits (ties to even), as d.ddde+XX; "inf", "-inf", "nan" and
// "-nan" as printf writes them.
std::string scientific_text(float value, int precision);

// printf's "%.0f" of `value`, a float whose value is a whole number (every float of 2^23 or
// more is one): its exact digits, with a minus sign when negative.
std::string whole_number_text(float value);

}  // namespace platform
