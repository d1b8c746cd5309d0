#pragma once
// The attribute notations shared by the layout builders: alignment word, width fraction, font
// spec and parameter expression. Pure text routines; the report object's members of the same
// meaning (TRvReport::AlignToJustify, ParseLengthBase, ParseFontSpec, ParamExprToDataField) are
// built on them.
#include <string>
#include <string_view>

#include "pack/FontManager.h"

namespace quillmark::report {

// Token kinds of NextExprToken.
enum : int { ExprTokenNone = 0, ExprTokenLiteral = 1, ExprTokenName = 2 };

// Takes the next token off a parameter expression ("'text'+Name+..."). `rest` must be trimmed
// and not empty; afterwards it starts with the following token. A literal's token is the text
// between its apostrophes, without blanks at its ends; a "+" inside the apostrophes belongs to
// it. An empty token gives kind ExprTokenNone.
void NextExprToken(std::string &rest, int &kind, std::string &token);

// Alignment word of an "Align" attribute: 0 centre, 1 left, 2 right (the ordinals of the
// pack's justification type, which never gets its fourth value here).
int AlignWordOrdinal(std::string_view text);

// Width fraction of a "LengthBase" attribute ("25%" or "%25" -> 0.25); 0.1 when the text has
// no "%", does not convert or is not greater than 0. No upper bound.
double LengthBaseFraction(std::string_view text);

// What a font spec ("Font:SimSun;Size:12;Style:Bold,Italic") asks for.
struct TFontSpec {
    std::string Face = "Arial";
    int Size = 10;
    pack::TFontStyles Style = 0;
};

// Reads a font spec; an empty spec gives Arial 10 regular. Unknown keys and style words are
// ignored, a size that is not a whole number is ignored, an empty face or style keeps what the
// items before it collected.
TFontSpec ParseFontSpecText(std::string_view spec);

} // namespace quillmark::report
