// Numbers as the program reads them from fields and writes them back: the decimal point is
// always ".", whatever the locale, and every value is an 80-bit extended one.
#pragma once

#include <string>
#include <string_view>

#include "calc/errors.h"
#include "calc/extended_math.h"

namespace calc {

// Reads a field's text as a number. Control characters and blanks around it are ignored.
// Raises ConversionError for a text that is not a number, FloatOverflowError for one beyond
// the 80-bit range.
Extended ParseNumber(std::string_view text);

// Writes a value with at most 15 significant digits: fixed notation from 0.00001 to just below
// 1E15, else with a capital "E"; "+Inf", "-Inf" and "Nan" for the special values.
std::string FormatNumber80(Extended value);

// The same for a 64-bit value; it rounds up slightly earlier at the 15th digit.
std::string FormatNumber64(double value);

// The value truncated toward zero, still an 80-bit value (so -0.5 gives negative zero).
Extended WholePart(Extended value);

// The whole part of the value as FormatNumber80 writes it: rounded to its 15 significant digits
// first, then truncated toward zero, so that 49.99999999999999999 (written "50") gives 50. A value
// that FormatNumber80 writes with an exponent, and an infinity or NaN, give WholePart's answer.
Extended WholePartAsWritten(Extended value);

// The same texts computed by a given backend (X87Extended or SoftExtended), for comparing the
// backends in one program.
template <ExtendedFloat Float>
Float ParseNumberIn(std::string_view text);
template <ExtendedFloat Float>
std::string FormatNumber80In(Float value);
template <ExtendedFloat Float>
std::string FormatNumber64In(double value);

namespace detail {

// The scientific form that both writers lay out, such as " 6.00000000000000E+0002".
std::string ScientificForm80(Extended value);
std::string ScientificForm64(double value);

}  // namespace detail

}  // namespace calc
