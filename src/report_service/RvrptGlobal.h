#pragma once
// Small routines that the whole report service shares: sort order and its text, conditional
// choices, case-insensitive comparison, delimited text, XML attribute and child-element access,
// font, millimetre and inch conversions, and the parameter text of the print settings.
// All text is GBK. Numbers are read with "." as the decimal separator.
#include "classlib/XmlDocument.h"
#include "pack/FontManager.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::report {

using classlib::TXmlNode;

// ---------------------------------------------------------------------------------------------
// Process-wide state: the printer device's paper as it was before the running report request.

inline bool PaperSaved = false;
inline int SavedPaperSize = 0;   // dmPaperSize, sign-extended from 16 bits
inline int SavedPaperLength = 0; // dmPaperLength, tenths of a millimetre, sign-extended
inline int SavedPaperWidth = 0;  // dmPaperWidth, tenths of a millimetre, sign-extended

// ---------------------------------------------------------------------------------------------
// Sort order

struct TSort {
    std::string Field; // data-set field name
    std::string Order; // "0" ascending, any other text descending
};
using TSortFields = std::vector<TSort>;

// Appends the entries of a sort-field text ("0Name;1Date": direction character, then the field
// name, entries separated by ";"). Fields is not cleared first.
void ParseSortFields(TSortFields &Fields, std::string_view Text);

// ---------------------------------------------------------------------------------------------
// Choices and text

std::string IfThenStr(bool Cond, const std::string &A, const std::string &B);
int IfThenInt(bool Cond, int A, int B);
double IfThenFloat(bool Cond, double A, double B);

// Equal after both are lower-cased (ASCII letters only; GBK characters stay as they are).
bool IsSameText(std::string_view A, std::string_view B);

// Item Index (from 0) of Text cut at every character equal to Delim, which is one character
// (a longer or empty Delim never matches). '' for an empty text, an index out of range or an
// empty item. Double-byte characters are never cut.
std::string GetDelimitedItem(std::string_view Text, std::string_view Delim, int Index);

// ---------------------------------------------------------------------------------------------
// XML attributes (report configuration) and child elements (print settings)

// The attribute as a number; 0 when it is missing, empty or not a number. Never raises.
double GetNodeAttrFloat(TXmlNode *Node, std::string_view Name);
int GetNodeAttrInt(TXmlNode *Node, std::string_view Name);

// First child element named Name: Value := its text, trimmed; True. None: Value := Default;
// False. Node must not be nullptr (raises classlib::EXmlError); XML errors pass on.
bool ReadChildText(TXmlNode *Node, std::string_view Name, std::string &Value,
                   const std::string &Default);
// The child's text (untrimmed) as a number: True with Value set; a missing child or a text
// that does not convert: Value := Default, False. Never raises.
bool ReadChildInt(TXmlNode *Node, std::string_view Name, int &Value, int Default);
bool ReadChildFloat(TXmlNode *Node, std::string_view Name, double &Value, int Default);

// The last child of Node whose name is Tag and whose attribute AttrName is exactly AttrValue,
// or nullptr. Node must not be nullptr (raises classlib::EXmlError); XML errors pass on.
TXmlNode *FindNodeByAttr(TXmlNode *Node, std::string_view Tag, std::string_view AttrName,
                         std::string_view AttrValue);

// Sets the text of the first child element named Name, appending that child when there is
// none. False for a nullptr Node or any error (nothing changes then). Never raises.
bool WriteChildText(TXmlNode *Node, std::string_view Name, std::string_view Value);

// ---------------------------------------------------------------------------------------------
// Measurements

// Line height in inches of a font of Size points on a 96 ppi screen (Arial 10: 13 / 78).
double FontHeightInch(std::string_view FontName, int Size);
// Width of Text in inches, as the pack's font manager measures it.
double TextWidthInch(std::string_view FontName, int Size, pack::TFontStyles Style,
                     std::string_view Text);
double MMToInch(double Millimetres);

// ---------------------------------------------------------------------------------------------
// Parameter text: "name=value" entries separated by ";", "=" stored as "&eq%" and ";" as
// "&lim%"; names compared without regard to ASCII letter case.

// 1-based position of SubStr in S at or after Offset, ASCII case ignored; 0 when not found or
// when Offset lies outside S.
int PosText(std::string_view SubStr, std::string_view S, int Offset);
std::string EncodeParamText(std::string_view Text);
std::string DecodeParamText(std::string_view Text);
// The unescaped value of the first entry named Name; '' when there is none.
std::string GetParamValue(std::string_view List, std::string_view Name);
// List with Name set to Value: the entry keeps its place (written with this Name's letter
// case) or is appended; an empty Name returns the trimmed List.
std::string SetParamValue(std::string_view List, std::string_view Name, std::string_view Value);

} // namespace quillmark::report
