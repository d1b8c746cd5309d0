#pragma once
// The report object of one report request: the pack objects a run needs, the request's inputs
// and print settings, and the state of the layout that the builders create.
//
// Calling order of a run: construct, SetProjectFile, the fields ConfigFile, SetupFile,
// ShowSetup, Preview (or SetPreviewParent + SetEmbeddedPreview), PrintConfig, then Prepare;
// when it succeeds SetDataSet, SetParam per parameter, SetPicture per picture, Execute.
// A re-run repeats Prepare, SetParam, SetPicture, Execute on the same object.
#include <memory>
#include <string>
#include <vector>

#include "output/RvFormSetup.h"      // TPrintConfig
#include "pack/RaveFont.h"           // TRaveFont, TPrintJustify
#include "quillmark/Quillmark.h"     // TPrintEvent
#include "report_service/RvrptGlobal.h" // TSortFields, TXmlNode

class QWidget;

namespace quillmark::classlib {
class TDataSet;
class TStrings;
class TXmlDocument;
class TXmlNode;
} // namespace quillmark::classlib

namespace quillmark::pack {
class TRvProject;
class TRvNDRWriter;
class TRvDataSetConnection;
class TRaveDataView;
class TRaveBand;
class TRaveDataBand;
class TRaveRegion;
class TRavePage;
} // namespace quillmark::pack

namespace quillmark::report {

// Name of the library's data-set connection; the template's data views and the ones built at
// run time read the host's data through it. The application object holds one name once, so at
// most one complete report object exists at a time.
inline constexpr const char *ConnectionName = "Xfukkm5591";

// Left edge and top of the main region, inches. Every layout build sets them from the printer
// before it creates its regions; the footer region reads them.
extern double LeftMargin;   // initially 0.3
extern double TopMargin;    // initially 0.4

// Rectangle of a column-title cell (report_service/ColumnWidths.h).
struct TTitleCellRect;

class TRvReport {
public:
    // Never throws: when a part cannot be created (another complete report object holds the
    // connection name, for instance) the object comes back without its parts.
    TRvReport();
    // Closes the project, then frees XMLDocument, Connection, Project and NDRWriter.
    ~TRvReport();
    TRvReport(const TRvReport &) = delete;
    TRvReport &operator=(const TRvReport &) = delete;

    // ---- Fields, in declaration order -------------------------------------------------
    std::unique_ptr<pack::TRvProject> Project;
    std::unique_ptr<pack::TRvNDRWriter> NDRWriter;          // the project's engine
    std::unique_ptr<pack::TRvDataSetConnection> Connection; // named ConnectionName
    pack::TRaveDataView *DataView = nullptr;                // owned by the project
    pack::TRaveDataBand *DataBand = nullptr;                // owned by the project
    pack::TRaveRegion *Region = nullptr;                    // main region; owned by the project
    std::unique_ptr<classlib::TXmlDocument> XMLDocument;    // reads the configuration
    classlib::TDataSet *DataSet = nullptr;                  // the host's; nullptr when none
    std::string ReportName;
    std::string ReportTitle;
    std::string ConfigFile;
    std::string SetupFile;
    output::TPrintConfig PrintConfig;
    bool ShowSetup = true;
    bool Preview = true;
    bool Generated = false;
    double FitScale = 100.0;        // percent; 100 = unscaled
    double PaperWidthInch = 0;
    double PaperHeightInch = 0;
    int ParamCounter = 0;           // suffix of project parameters made from literals
    int NameCounter = 0;            // suffix of component names made at run time
    double PrintableWidth = 0;
    double PrintableHeight = 0;
    double TableWidth = 0;
    int FieldCount = 0;             // children of the DataView band
    int ColumnCount = 0;            // visible columns
    double AccumulatedHeight = 0;   // body bands built so far, inches
    classlib::TStrings *Pictures = nullptr;                 // the host's, kept for re-runs
    std::vector<double> ColWidths;                          // inches per DataView child; 0 hidden
    std::vector<double> TitleRowHeights;                    // inches per title row
    std::vector<std::vector<int>> TitleGrid;                // cell id per title row and column
    classlib::TStrings *Params = nullptr;                   // the host's, kept for re-runs
    QWidget *PreviewParent = nullptr;                       // the host's
    bool EmbeddedPreview = false;
    TPrintEvent PrintEvent;                                 // print method of the embedded preview
    double RowHeight = 0;           // data row height of the list report, inches
    int DataCount = 0;              // the request's "datacount"

    // ---- Life cycle and run ------------------------------------------------------------
    void SetProjectFile(const std::string &FileName);
    // Sets the project parameter when the project is open; otherwise nothing.
    void SetParam(const std::string &Name, const std::string &Value);
    // nullptr is ignored; a closed data set is opened.
    void SetDataSet(classlib::TDataSet *Value);
    void SetPreviewParent(QWidget *Parent);
    void SetEmbeddedPreview(bool Value);
    // Checks the files, runs the page-setup dialog before a direct print, applies the device
    // settings, checks the printer, loads the configuration. False with an empty message: the
    // run stopped without an error. Exceptions pass on.
    bool Prepare(std::string &ErrorMsg, int DataCount);
    // Selects the report, binds and sorts the data, applies the layout settings and runs the
    // driver. Exceptions of the drivers become "报表打印控件调用出错！".
    bool Execute(std::string &ErrorMsg);
    // Loads a picture into the bitmap component of that name; one that cannot be shown gets
    // the size 0 x 0. A component of another class raises.
    void SetPicture(const std::string &Name, const std::string &FileName);
    // Reads the configuration's root, opens the project and builds or finds the report.
    bool LoadConfig(std::string &ErrorMsg);
    // The sort text handed to a sortable data set ("Name ASC ,Date DESC ").
    static std::string BuildSortText(const TSortFields &Fields);

    // List report layout
    bool BuildCustomReport(classlib::TXmlNode *Root, std::string &ErrorMsg);
    void InitPageAndColumns(classlib::TXmlNode *DataViewBand);
    // Paper size of the printer's current form (8.5 x 11 in without one), swapped in landscape.
    void InitPaperSize();

    double BuildColumnWidths(classlib::TXmlNode *DataViewBand);
    double BuildTitleGrid(classlib::TXmlNode *DataTitleBand);
    bool IsTitleRowContiguous(int RowIndex);
    void GetTitleCellRect(int RowIndex, int ColIndex, int Span, TTitleCellRect &Rect);

    void BuildDataViewFields(classlib::TXmlNode *DataViewBand);

    void BuildHeaderBand(classlib::TXmlNode *HeaderBand, pack::TRavePage *Page,
                         pack::TRaveRegion *Region);
    void BuildRow(classlib::TXmlNode *RowNode, pack::TRavePage *Page, pack::TRaveBand *ParentBand,
                  double &RunningTop);
    void BuildRowTable(classlib::TXmlNode *TableNode, pack::TRavePage *Page,
                       pack::TRaveBand *ParentBand, double &RunningTop);

    void BuildDataTitleBand(classlib::TXmlNode *Root, pack::TRavePage *Page,
                            pack::TRaveRegion *Region);
    void BuildTitleTextRow(classlib::TXmlNode *RowNode, int RowIndex, const std::string &PrevType,
                           pack::TRavePage *Page, pack::TRaveBand *TitleBand);
    void BuildTitleParentRow(classlib::TXmlNode *RowNode, int RowIndex,
                             const std::string &PrevType, pack::TRavePage *Page,
                             pack::TRaveBand *TitleBand);
    void BuildTitleDetailRow(classlib::TXmlNode *DataViewBand, int RowIndex,
                             const std::string &PrevType, pack::TRavePage *Page,
                             pack::TRaveBand *TitleBand);
    void BuildTitleIndexRow(classlib::TXmlNode *DataViewBand, int RowIndex,
                            const std::string &PrevType, pack::TRavePage *Page,
                            pack::TRaveBand *TitleBand);

    void BuildDataBand(classlib::TXmlNode *Node, pack::TRavePage *Page, pack::TRaveRegion *Region);
    void BuildTotalBand(classlib::TXmlNode *Root, pack::TRavePage *Page, pack::TRaveRegion *Region);
    void BuildFooterBand(classlib::TXmlNode *FooterBand, pack::TRavePage *Page,
                         pack::TRaveRegion *Region);
    void BuildFooterRegion(classlib::TXmlNode *FooterBand, pack::TRavePage *Page);

    // Layout notations and the component-name counter.
    std::string NextNameSuffix();
    pack::TPrintJustify AlignToJustify(const std::string &Text);
    double ParseLengthBase(const std::string &Text);
    double ParseFontSpec(pack::TRaveFont &Font, const std::string &Spec);
    void ParamExprToDataField(const std::string &Expr, std::string &DataField);
    // End of list report layout

    // Positioned and account report layout
    bool BuildPositionReport(classlib::TXmlNode *Root, std::string &ErrorMsg);
    void BuildPositionBand(classlib::TXmlNode *BandNode, pack::TRavePage *Page,
                           pack::TRaveRegion *Region);
    void BuildBarCode(const std::string &TypeText, pack::TRaveBand *Band, pack::TRavePage *Page,
                      double Y, double X, double Width, double Height,
                      classlib::TXmlNode *ItemNode);

    bool BuildAccountReport(classlib::TXmlNode *Root, std::string &ErrorMsg);
    void InitAccountPageAndColumns(classlib::TXmlNode *DataViewBand);
    bool BuildAccountColumnWidths(classlib::TXmlNode *DataViewBand);
    void BuildAccountBand(classlib::TXmlNode *DataViewBand, pack::TRavePage *Page,
                          pack::TRaveRegion *Region);
    // End of positioned and account report layout

private:
    // Raises when the object came without its parts (see the constructor).
    void RequireParts() const;
    void RunModalPreview();
    void RunEmbeddedPreview();
};

} // namespace quillmark::report
