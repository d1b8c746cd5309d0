// Printing what a preview window shows, and the re-run of its report after the page-setup
// dialog or the choice of user columns.
#include "output/RvFormPreviewModal.h"

#include <cmath>

#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "classlib/Strings.h"
#include "output/RvFormSetupDialog.h"
#include "output/RvPrinter.h"
#include "pack/NdrWriter.h"
#include "pack/RenderPreview.h"
#include "printing/PrinterDevice.h"
#include "report_service/RvReportUtil.h"

namespace quillmark::output {

using classlib::fromQString;
using classlib::toQString;

// ---- Printing and re-runs -----------------------------------------------------------------

int TRsPreviewFormBase::PrintCopies() const
{
    // Text that is no number, an empty field and values below 1 all give 1, so PrintShownStream
    // renders at least once.
    const auto n = classlib::TryStrToInt(classlib::Trim(fromQString(edt_copies->text())));
    return (!n || *n < 1) ? 1 : *n;
}

// The global device's current printer wins; DriverName serves only when the device names none.
std::string TRsPreviewFormBase::PrinterNameFor(const std::string &DriverName)
{
    std::string name = printing::PrinterDevice().DeviceName();
    return name.empty() ? DriverName : name;
}

void TRsPreviewFormBase::PrintShownStream(bool RangeValid, int From, int To)
{
    // The printer names its jobs after the writer's title.
    if (!FPrinter || FPrinter->Owner() != FNDRWriter) {
        // The pointer is cleared before the new printer is built, so a constructor that raises
        // leaves null here and not a dangling pointer.
        delete FPrinter;
        FPrinter = nullptr;
        FPrinter = new TRvPrinter(FNDRWriter);
    }
    // Clearing in a destructor also covers a Render that raises, so FPrinter, which outlives this
    // call, does not keep the stream.
    struct StreamReset {
        TRvPrinter *printer;
        ~StreamReset() { printer->PageStream = nullptr; }   // the stream stays the preview's
    } reset{FPrinter};
    FPrinter->PageStream = NDRPreview->PageStream;
    FPrinter->FirstPage = RangeValid ? From : 1;
    FPrinter->LastPage = RangeValid ? To : 9999;
    const int copies = PrintCopies();
    // Each pass renders the same stream and page range again; the copy count is read once, before
    // the first pass.
    for (int copy = 0; copy < copies; ++copy)
        FPrinter->Render();
}

void TRsPreviewFormBase::actnFile_OptionsExecute(QObject *)
{
    SetupAndRerun(0);
}

void TRsPreviewFormBase::actnFile_CustomExecute(QObject *)
{
    SetupAndRerun(1);
}

// Mode 0 comes from the options action and Mode 1 from the custom one. Without a report or a
// config file nothing happens.
void TRsPreviewFormBase::SetupAndRerun(int Mode)
{
    Guarded([&] {
        if (!FReport)
            return;
        // The dialog edits this copy, so the report's settings stay as they were unless the dialog
        // is confirmed.
        TPrintConfig copy = FReport->PrintConfig;
        if (FReport->ConfigFile.empty())
            return;
        const int copies = classlib::StrToInt(fromQString(edt_copies->text()));
        // The dialog takes a whole percentage, so the writer's scale is rounded; without a writer
        // it starts at 100.
        const int scale = FNDRWriter ? static_cast<int>(std::lround(FNDRWriter->ScaleX)) : 100;
        std::string msg;
        const bool ok = ShowSetupForm(FReport->SetupFile, FReport->ConfigFile, NDRPreview->Pages(),
                                      copies, scale, copy, msg, Mode);
        // Both signals are needed: a true result whose msg is anything but "0" also ends here,
        // before any setting is stored.
        if (!(ok && msg == "0"))
            return;
        FReport->PrintConfig = copy;
        if (copy.Valid)
            edt_copies->setText(toQString(classlib::IntToStr(copy.Copies)));
        try {
            std::string runMsg;
            const bool prepared = FReport->Prepare(runMsg, RerunDataCount(Mode));
            // A failed Prepare ends only a Mode 1 run; Mode 0 goes on to Execute.
            if (Mode == 1 && !prepared)
                return;
            if (classlib::TStrings *params = FReport->Params)
                for (int i = 0; i < params->Count(); ++i)
                    FReport->SetParam(params->Names(i), params->ValueFromIndex(i));
            if (classlib::TStrings *pictures = FReport->Pictures)
                for (int i = 0; i < pictures->Count(); ++i)
                    FReport->SetPicture(pictures->Names(i), pictures->ValueFromIndex(i));
            // The shown pages are replaced only after Execute reports success.
            if (FReport->Execute(runMsg))
                TakeRerunPages();
        } catch (...) {
            // A failed re-run keeps the pages shown; nothing is reported.
        }
    });
}

} // namespace quillmark::output
