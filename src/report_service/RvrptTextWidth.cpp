// Kept apart from RvrptGlobal.cpp so that the other shared routines link without the pack's
// font manager.
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

double TextWidthInch(std::string_view FontName, int Size, pack::TFontStyles Style,
                     std::string_view Text)
{
    return pack::TRPFontManager::Instance().TextWidth(FontName, Size, Style, Text) / 136.0;
}

} // namespace quillmark::report
