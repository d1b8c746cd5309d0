// The export list of libquillmark.so. The exported functions live in the report service
// (report_service/ReportSafeCall.cpp, EmbeddedPreviewRequest.cpp); the linker version script
// (Quillmark.map) makes exactly them visible. Referencing each one here keeps its object file
// in the link.
#include "quillmark/Quillmark.h"

namespace {

using quillmark::report::CheckPrinter;
using quillmark::report::ConfigAdjustPos;
using quillmark::report::GetConfigFieldList;
using quillmark::report::PrintReport;
using quillmark::report::PrintReportEx;
using quillmark::report::SetConfigFieldList;
using quillmark::report::SetConfigFieldTitle;
using quillmark::report::SetConfigIndexTitle;
using quillmark::report::ShowNoFormReport;

template <class F>
const void *Entry(F function)
{
    return reinterpret_cast<const void *>(function);
}

// In the order of the export numbers: ShowNoFormReport (1), ConfigAdjustPos (2),
// GetConfigFieldList (3), SetConfigIndexTitle (4), SetConfigFieldList (5),
// SetConfigFieldTitle (6), PrintReportEx (7), PrintReport (8), CheckPrinter (9).
[[gnu::used]] const void *const ExportList[] = {
    Entry(&ShowNoFormReport),   Entry(&ConfigAdjustPos),     Entry(&GetConfigFieldList),
    Entry(&SetConfigIndexTitle), Entry(&SetConfigFieldList),  Entry(&SetConfigFieldTitle),
    Entry(&PrintReportEx),       Entry(&PrintReport),         Entry(&CheckPrinter),
};

} // namespace
