#pragma once
// The class library's number text conversions, always with "." as the decimal separator,
// whatever the process locale is.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::classlib {

// Strict integer parse: optional blanks around, optional sign, decimal digits (or "$"/"0x" hex
// as the class library allows); nothing else. Out of the 32-bit range: no value.
std::optional<int32_t> TryStrToInt(std::string_view text);
std::optional<int64_t> TryStrToInt64(std::string_view text);
// Float parse: optional blanks around, sign, digits with at most one ".", optional exponent.
// "", ".", "1,5", "abc", "1e" give no value. No locale is consulted.
std::optional<double> TryStrToFloat(std::string_view text);
// Raise EConvertError with the class library's message when the text does not convert.
int32_t StrToInt(std::string_view text);
double StrToFloat(std::string_view text);

std::string IntToStr(int64_t value);
// The class library's general float-to-text: 15 significant digits, rounded half to even on the
// decimal digits, no trailing zeros, no separator for whole values, scientific ("1E-5", "1.5E15")
// below 1E-4 and from 1E15 in magnitude. NaN -> "NAN", infinities -> "INF" / "-INF".
std::string FloatToStr(double value);

} // namespace quillmark::classlib
