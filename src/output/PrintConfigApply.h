#pragma once
// Carries a print-settings record over to the printer device (printer, paper, source,
// orientation, user paper size), the page-stream writer (orientation, scale, copies) and the
// first page of the report that is about to run (scale correction of texts, region offsets).
#include "output/RvFormSetup.h"

#include <cstdint>

namespace quillmark::pack {
class TRvProject;
class TRvNDRWriter;
} // namespace quillmark::pack

namespace quillmark::output {

// Nothing happens when Config.Valid is false. The device half selects on the global printer
// device; the layout half scales the writer by Round(AutoScale) (half to even) when
// Config.ScaleType is 0, else by Config.Scale, either brought into MinUserScale ..
// MaxUserScale (an automatic scale that is no finite 32-bit number: 100), and moves the first
// page's components.
// Errors of the pack pass on to the caller.
void ApplyPrintConfig(pack::TRvProject *Project, pack::TRvNDRWriter *Writer, TPrintConfig Config,
                      double AutoScale, bool ApplyDevice, bool ApplyLayout);

// Vertical correction in inches of texts printed at Scale percent (positive moves down).
double ScaleTopAdjust(int32_t Scale);

} // namespace quillmark::output
