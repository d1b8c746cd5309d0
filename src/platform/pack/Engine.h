#pragma once
// The generation engine: lays a report's pages out into a writer's page stream.
// TRvProject::Execute runs it for the selected report (docs/engine.md has the rules).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::pack {

class TRvProject;
class TRvNDRWriter;
class TRaveReport;
class TRaveFont;

// The paper of a page without PageWidth / PageHeight: the printer device's current form in
// portrait terms (inches), and whether the device is set to landscape.
struct TEnginePaper {
    double Width = 8.5;
    double Height = 11.0;
    bool Landscape = false;
};
// Where that paper comes from; by default the global printer device. nullptr restores it.
using TEnginePaperSource = std::function<TEnginePaper()>;
void SetEnginePaperSource(TEnginePaperSource source);
TEnginePaper EnginePaper();

// Generates `report` through `writer` into its page stream. Returns the number of pages.
// Raises EPackEngineError when the writer has no stream to write into.
int GenerateReport(TRvProject &project, TRaveReport &report, TRvNDRWriter &writer);

// The lines of a memo's GBK text in `font` within `widthInch`: breaks at line breaks, at blanks
// and between two double-byte characters; a word wider than the memo is cut where it overflows.
std::vector<std::string> WrapText(std::string_view text, const TRaveFont &font, double widthInch);

} // namespace quillmark::pack
