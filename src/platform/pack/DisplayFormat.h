#pragma once
// Display formats of the pack: numbers in the class library's FormatFloat syntax and dates in
// its FormatDateTime syntax.
//
// Numbers: "0" digit or zero, "#" digit or nothing, "." decimal point, "," thousands
// separators, "E+" / "E-" / "e+" / "e-" scientific with the "0"s after it as minimum exponent
// digits, up to three sections "positive;negative;zero", literals in '...' or "...", other
// characters as they stand. A negative value with no (or an empty) negative section shows a
// "-" before the first section; a value that rounds to zero in its section shows the zero
// section when there is one. Rounding is half away from zero on the decimal digits.
// Dates: y yy yyyy, m mm mmm mmmm (minutes when right after h), d dd ddd dddd, ddddd (short
// date) dddddd (long date), c, h hh, n nn, s ss, z zzz, t tt, am/pm a/p ampm, "/" date
// separator "-", ":" time separator, literals in quotes. The short date is "yyyy-mm-dd",
// the long date "yyyy年m月d日", the long time "hh:nn:ss"; month and day names are Chinese.
#include <string>
#include <string_view>

#include "classlib/DataSet.h"

namespace quillmark::pack {

// An empty format gives FloatToStr's text.
std::string FormatFloat(std::string_view format, double value);
// Exact decimal digits of a currency value. An empty format gives the value with its
// significant decimals (classlib::CurrencyToText: "12.5", "3").
std::string FormatCurrency(std::string_view format, classlib::TCurrency value);
// An empty format gives "yyyy-mm-dd hh:nn:ss" (the time only when it is not midnight).
// A value outside the class library's date range raises classlib::EConvertError.
std::string FormatDateTime(std::string_view format, classlib::TDateTime value);

} // namespace quillmark::pack
