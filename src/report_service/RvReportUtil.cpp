// The report object: life cycle, preparation, execution, data set, parameters and pictures.
#include "report_service/RvReportUtil.h"

#include <optional>
#include <stdexcept>

#include "classlib/DataSet.h"
#include "classlib/FileUtils.h"
#include "classlib/XmlDocument.h"
#include "output/PrintConfigApply.h"
#include "output/PrinterCheck.h"
#include "output/RvFormPreview.h"
#include "output/RvFormPreviewEx.h"
#include "output/RvFormPreviewModal.h"
#include "output/RvFormSetupDialog.h"
#include "pack/NdrWriter.h"
#include "pack/RaveErrors.h"
#include "pack/RaveProjectManager.h"
#include "pack/RaveReport.h"
#include "pack/RaveShapes.h"
#include "pack/RenderPreview.h"
#include "pack/RvDataSetConnection.h"
#include "pack/RvProject.h"
#include "printing/PrinterDevice.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

double LeftMargin = 0.3;
double TopMargin = 0.4;

namespace {

constexpr const char *TemplateMissingMessage = "打印报表模板文件不存在！";
constexpr const char *ConfigMissingMessage = "打印报表配置文件不存在！";

bool NamesExistingFile(const std::string &fileName)
{
    return !fileName.empty() && classlib::FileExists(fileName);
}

// Both the template and the configuration exist; otherwise ErrorMsg names the first missing.
// When both exist ErrorMsg holds the configuration's message, for the caller to replace.
bool RequestFilesExist(const std::string &projectFile, const std::string &configFile,
                       std::string &ErrorMsg)
{
    ErrorMsg = TemplateMissingMessage;
    if (!NamesExistingFile(projectFile))
        return false;
    ErrorMsg = ConfigMissingMessage;
    return NamesExistingFile(configFile);
}

bool ShownInPreview(const pack::TRvPageStream *stream)
{
    const output::TRsPreviewFormBase *forms[] = {output::RsPreviewForm, output::RsPreviewFormEx};
    for (const output::TRsPreviewFormBase *form : forms) {
        if (form && (form->FNDRStream == stream ||
                     (form->NDRPreview && form->NDRPreview->PageStream == stream)))
            return true;
    }
    return false;
}

} // namespace

TRvReport::TRvReport()
{
    try {
        NDRWriter = std::make_unique<pack::TRvNDRWriter>();
        NDRWriter->StatusFormat = "正在生成第 %p 页";
        Project = std::make_unique<pack::TRvProject>();
        Project->SetEngine(NDRWriter.get());
        Connection = std::make_unique<pack::TRvDataSetConnection>();
        Connection->SetName(ConnectionName);
        DataView = nullptr;
        DataBand = nullptr;
        Region = nullptr;
        Generated = false;
        XMLDocument = std::make_unique<classlib::TXmlDocument>();
        ShowSetup = true;
        Preview = true;
        FitScale = 100.0;
    } catch (...) {
        // Another complete report object holds the connection name, or a part could not be
        // made: the object stays without parts and every run on it fails.
        XMLDocument.reset();
        Connection.reset();
        Project.reset();
        NDRWriter.reset();
    }
}

TRvReport::~TRvReport()
{
    try {
        if (Project && Project->Active())
            Project->Close();
    } catch (...) {
    }
    // The stream of a bare generation stays with the writer and has no other owner, unless a
    // preview window still shows it.
    if (NDRWriter && NDRWriter->Stream() && !ShownInPreview(NDRWriter->Stream()))
        output::ReleasePageStream(*NDRWriter);
    XMLDocument.reset();
    Connection.reset();
    Project.reset();
    NDRWriter.reset();
}

void TRvReport::RequireParts() const
{
    if (!Project || !NDRWriter || !Connection || !XMLDocument)
        throw std::runtime_error("the report object has no parts");
}

void TRvReport::SetProjectFile(const std::string &FileName)
{
    RequireParts();
    Project->SetProjectFile(FileName);
}

void TRvReport::SetParam(const std::string &Name, const std::string &Value)
{
    if (Project && Project->Active())
        Project->SetParam(Name, Value);
}

void TRvReport::SetDataSet(classlib::TDataSet *Value)
{
    if (!Value)
        return;
    if (!Value->Active())
        Value->Open();
    DataSet = Value;
}

void TRvReport::SetPreviewParent(QWidget *Parent)
{
    PreviewParent = Parent;
}

void TRvReport::SetEmbeddedPreview(bool Value)
{
    EmbeddedPreview = Value;
}

bool TRvReport::Prepare(std::string &ErrorMsg, int dataCount)
{
    RequireParts();
    DataCount = dataCount;
    ErrorMsg.clear();

    ParamCounter = 0;
    NameCounter = 0;
    TitleRowHeights.clear();
    TitleGrid.clear();
    AccumulatedHeight = 0;
    FitScale = 100.0;
    Project->Close();
    ColWidths.clear();
    DataView = nullptr;
    DataBand = nullptr;
    Region = nullptr;

    if (!RequestFilesExist(Project->ProjectFile(), ConfigFile, ErrorMsg))
        return false;
    ErrorMsg.clear();
    classlib::ClearReadOnly(Project->ProjectFile());
    classlib::ClearReadOnly(ConfigFile);

    if (!Preview && ShowSetup) {
        std::string msg;
        const bool accepted =
            output::ShowSetupForm(SetupFile, ConfigFile, 0, 0, 0, PrintConfig, msg, 0);
        if (msg == "1") {
            ErrorMsg = "@cancel@";
            return false;
        }
        if (!accepted) {
            // "0" (accepted, the columns not saved) and no text stop the run without an
            // error; any other text is the dialog's failure and is passed on.
            ErrorMsg = (msg == "0") ? std::string() : msg;
            return false;
        }
    }

    output::ApplyPrintConfig(nullptr, NDRWriter.get(), PrintConfig, 0.0, true, false);

    if (!Preview) {
        std::string printer = printing::PrinterDevice().DeviceName();
        if (printer.empty())
            printer = PrintConfig.DriverName;
        std::string msg;
        if (!output::CheckPrinterState(printer, msg)) {
            ErrorMsg = msg;
            return false;
        }
    }

    return LoadConfig(ErrorMsg);
}

std::string TRvReport::BuildSortText(const TSortFields &Fields)
{
    std::string text;
    for (const TSort &sort : Fields) {
        if (sort.Field.empty())
            continue;
        if (!text.empty())
            text += ",";
        text += sort.Field;
        text += sort.Order == "0" ? " ASC " : " DESC ";
    }
    return text;
}

bool TRvReport::Execute(std::string &ErrorMsg)
{
    RequireParts();
    if (!RequestFilesExist(Project->ProjectFile(), ConfigFile, ErrorMsg))
        return false;
    ErrorMsg = "没有指定要打印报表的名称！";
    if (ReportName.empty())
        return false;
    ErrorMsg = "没有找到名称为:[" + ReportName + "]的报表！";
    pack::TRaveProjectManager *manager = Project->ProjectManagerOrNull();
    if (!manager || !manager->FindReport(ReportName, false))
        return false;
    Project->SelectReport(ReportName, true);

    // The drivers that show the progress window get it before the data is sorted, which on a
    // large data set takes a while: the user sees at once that the run has started.
    std::optional<output::TStatusAhead> statusAhead;
    if (!EmbeddedPreview)
        statusAhead.emplace();

    if (DataSet) {
        if (!DataSet->Active())
            DataSet->Open();
        Connection->SetDataSet(DataSet);
        const std::string sortText = BuildSortText(PrintConfig.SortFields);
        if (!sortText.empty()) {
            if (auto *sortable = dynamic_cast<classlib::ISortableDataSet *>(DataSet)) {
                try {
                    sortable->SetSort(sortText);
                } catch (...) {
                    // A rejected sort leaves the data in its order; the run goes on.
                }
            }
        }
    }

    output::ApplyPrintConfig(Project.get(), NDRWriter.get(), PrintConfig, FitScale, false, true);

    try {
        if (EmbeddedPreview)
            RunEmbeddedPreview();
        else if (Preview) {
            if (Generated)
                output::GenerateReport(*this);
            else
                RunModalPreview();
        } else
            output::PrintReportDirect(*this, ErrorMsg);
    } catch (...) {
        ErrorMsg = "报表打印控件调用出错！";
        return false;
    }
    ErrorMsg.clear();
    return true;
}

void TRvReport::RunModalPreview()
{
    output::ShowReportPreview(*this);
}

void TRvReport::RunEmbeddedPreview()
{
    output::ShowReportPreviewEmbedded(*this);
}

void TRvReport::SetPicture(const std::string &Name, const std::string &FileName)
{
    pack::TRaveProjectManager *manager = Project ? Project->ProjectManagerOrNull() : nullptr;
    if (!manager)
        return;
    pack::TRaveReport *report = manager->FindReport(ReportName, true);
    if (!report || !report->FirstPage())
        return;
    pack::TRaveComponent *component = manager->FindRaveComponent(Name, report->FirstPage());
    if (!component)
        return;
    auto *bitmap = dynamic_cast<pack::TRaveBitmap *>(component);
    if (!bitmap)
        throw pack::ERaveClassError("\"" + Name + "\" is not a bitmap component");
    if (classlib::FileExists(FileName)) {
        try {
            bitmap->Image().LoadFromFile(FileName);
            return;
        } catch (...) {
        }
    }
    // A picture that cannot be shown takes no room on the page.
    bitmap->SetWidth(0);
    bitmap->SetHeight(0);
}

} // namespace quillmark::report
