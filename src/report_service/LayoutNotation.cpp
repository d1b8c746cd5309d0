// Attribute notations of the built layouts (alignment, width fraction, font spec, parameter
// expression).
#include "report_service/LayoutNotation.h"

#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

// Turns the attribute texts of a layout into plain values without touching a report object. The
// alignment, width and font readers never reject their input: what they can't use falls back to a
// default or is skipped. NextExprToken is meant to be called in a loop: each call blanks the
// characters it consumed and trims `rest`, so a non-empty `rest` gets shorter every time and the
// loop ends.
void NextExprToken(std::string &rest, int &kind, std::string &token)
{
    std::string acc;
    rest = classlib::Trim(rest);
    const bool quoted = !rest.empty() && rest[0] == '\'';
    bool closed = false;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quoted) {
            if (closed) {
                // After a closing apostrophe only blanks or "+" keep the literal closed; another
                // character reopens it. In 'it''s'+Code the token therefore ends at the "+", with
                // both inner apostrophes kept.
                closed = (c == ' ' || c == '+');
                if (closed && c == '+') {
                    rest[i] = ' ';
                    break;
                }
            }
            // An apostrophe that reopened the literal closes it again at once, so a doubled
            // apostrophe stays in the text.
            if (!closed && c == '\'' && i > 0)
                closed = true;
        } else if (c == '+') {
            rest[i] = ' ';
            break;
        }
        acc += c;
        rest[i] = ' ';
    }
    acc = classlib::Trim(acc);
    if (quoted) {
        kind = ExprTokenLiteral;
        if (!acc.empty()) {
            // Blanks out the apostrophes for the final trim to drop. The last character is blanked
            // only when the literal was closed; otherwise it is text.
            acc[0] = ' ';
            if (closed)
                acc[acc.size() - 1] = ' ';
        }
    } else {
        kind = ExprTokenName;
    }
    rest = classlib::Trim(rest);
    token = classlib::Trim(acc);
    if (token.empty())
        kind = ExprTokenNone;
}

int AlignWordOrdinal(std::string_view text)
{
    const std::string word = classlib::Trim(text);
    if (classlib::SameText(word, "Center"))
        return 0;
    if (classlib::SameText(word, "Right"))
        return 2;
    // Any other word, an empty one included, means left.
    return 1;
}

double LengthBaseFraction(std::string_view text)
{
    const size_t pos = text.find('%');
    if (text.empty() || pos == std::string_view::npos)
        return 0.1;
    std::string number(text);
    // Blanking the sign instead of cutting the text there lets "25%" and "%25" both trim to "25".
    number[pos] = ' ';
    const auto value = classlib::TryStrToFloat(classlib::Trim(number));
    if (!value)
        return 0.1;
    const double fraction = *value / 100.0;
    return fraction > 0 ? fraction : 0.1;
}

TFontSpec ParseFontSpecText(std::string_view specText)
{
    TFontSpec spec;
    const std::string text = classlib::Trim(specText);
    if (text.empty())
        return spec;
    for (int index = 0;; ++index) {
        const std::string item = GetDelimitedItem(text, ";", index);
        // The first item that comes back empty ends the scan. When a key occurs twice, the later
        // usable value wins.
        if (item.empty())
            break;
        const std::string value = classlib::Trim(GetDelimitedItem(item, ":", 1));
        const std::string key = classlib::Trim(GetDelimitedItem(item, ":", 0));
        if (classlib::SameText(key, "Font")) {
            if (!value.empty())
                spec.Face = value;
        } else if (classlib::SameText(key, "Size")) {
            if (const auto size = classlib::TryStrToInt(value))
                spec.Size = *size;
        } else if (classlib::SameText(key, "Style")) {
            // A non-empty style replaces an earlier one instead of adding to it, so a value with
            // no known word gives regular.
            if (!value.empty())
                spec.Style = 0;
            for (int w = 0;; ++w) {
                const std::string word = GetDelimitedItem(value, ",", w);
                if (word.empty())
                    break;
                if (classlib::SameText(word, "Bold"))
                    spec.Style |= pack::fsBold;
                else if (classlib::SameText(word, "Italic"))
                    spec.Style |= pack::fsItalic;
                else if (classlib::SameText(word, "Underline"))
                    spec.Style |= pack::fsUnderline;
                else if (classlib::SameText(word, "StrikeOut"))
                    spec.Style |= pack::fsStrikeOut;
            }
        }
    }
    return spec;
}

} // namespace quillmark::report
