// Template file: save and load round trip, the sample template, broken templates.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "TestEnv.h"
#include "classlib/Gbk.h"
#include "pack/RavePack.h"

using namespace quillmark::pack;

namespace {

// A project holding every class with properties away from their defaults.
void BuildEverything(TRaveProjectManager &manager)
{
    // The view comes first because components further down refer to it. Its name is left as
    // NewDataView gave it; the round trip test looks it up as "DataView1".
    TRaveDataView *view = manager.NewDataView();
    view->SetConnectionName("Xfukkm5591");
    auto *fName = CreateComponent<TRaveStringField>(view, view);
    fName->SetName("FieldName1");
    fName->SetFieldName("NAME");
    fName->SetFullName("名称");
    auto *fDate = CreateComponent<TRaveDateTimeField>(view, view);
    fDate->SetName("FieldDate");
    fDate->SetFieldName("DAY");
    fDate->SetDisplayFormat("yyyy-mm-dd");
    auto *fInt = CreateComponent<TRaveIntegerField>(view, view);
    fInt->SetName("FieldQty");
    fInt->SetFieldName("QTY");
    fInt->SetDisplayFormat("#,##0");
    auto *fFloat = CreateComponent<TRaveFloatField>(view, view);
    fFloat->SetName("FieldPrice");
    fFloat->SetFieldName("PRICE");
    // Quotes and semicolons have to come through the file unchanged; the round trip test compares
    // this string again after loading.
    fFloat->SetDisplayFormat("0.00;(0.00);'-'");
    auto *fBcd = CreateComponent<TRaveBCDField>(view, view);
    fBcd->SetName("FieldAmount");
    fBcd->SetFieldName("AMOUNT");

    TRaveReport *report = manager.NewReport();
    report->SetFullName("销售清单");
    TRavePage *page = report->FirstPage();
    page->SetPageWidth(8.5);
    page->SetPageHeight(11);
    // Orientation is kept apart from the size: width and height are not swapped, and the loaded
    // page must still be 8.5 wide.
    page->SetOrientation(poLandscape);
    auto *page2 = CreateComponent<TRavePage>(report);
    page2->SetName("Page2");
    // The second page becomes the first to print, so the file has to name it; the order of the
    // pages alone would point to Page1.
    report->SetFirstPage(page2);

    auto *region = CreateComponent<TRaveRegion>(page, page);
    region->SetName("Region1");
    region->SetLeft(0.3);
    region->SetTop(0.4);
    region->SetWidth(7.9);
    region->SetHeight(10.1);
    // The header band below gets no width of its own. After loading it is expected to be 7.9 wide,
    // the region's full width, even with two columns.
    region->SetColumns(2);
    auto *header = CreateComponent<TRaveBand>(page, region);
    header->SetName("BandHeader1");
    header->SetHeight(0.61);
    header->BandStyle().PrintLoc = {plBodyHeader};
    header->BandStyle().PrintOcc = {poFirst, poNewPage};
    auto *data = CreateComponent<TRaveDataBand>(page, region);
    data->SetName("BandData2");
    data->SetDataView(view);
    data->SetKeepRowTogether(false);
    header->SetControllerBand(data);   // a reference forward in the file

    auto *text = CreateComponent<TRaveText>(page, header);
    text->SetName("Text1");
    // The line break, quotes, ampersand and angle brackets all need escaping in XML. A raw line
    // break in an attribute would be read back as a blank.
    text->SetText("第一行\n第二行 \"引号\" & <尖括号>");
    text->SetTruncate(true);
    text->SetFontJustify(pjCenter);
    text->SetLeft(0.1);
    text->SetTop(0.05);
    text->SetWidth(7.7);
    text->SetAnchor(0x30);
    text->Font().SetName("宋体");
    text->Font().SetSize(14.5);
    // All four flags at once, so that a style lost in writing or reading the list shows up.
    text->Font().SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut);
    text->Font().SetColor(0x0000FF);
    text->Font().SetCharset(134);
    text->Font().SetPitch(fpFixed);
    auto *hidden = CreateComponent<TRaveText>(page, header);
    hidden->SetName("Text2");
    hidden->SetVisible(false);
    // This text has a height of its own, whereas Text1 has none. The loaded Text1 must still
    // report its height as not set, so the file has to keep the two states apart.
    hidden->SetHeight(0.3);

    auto *dataText = CreateComponent<TRaveDataText>(page, data);
    dataText->SetName("DataField3");
    dataText->SetDataView(view);
    dataText->SetDataField("NAME");
    dataText->SetFontJustify(pjRight);
    auto *calc = CreateComponent<TRaveCalcText>(page, data);
    calc->SetName("DataCalcText4");
    calc->SetController(data);
    calc->SetDataView(view);
    calc->SetDataField("AMOUNT");
    calc->SetCalcType(ctAverage);
    calc->SetDisplayFormat("#,##0.00");
    calc->SetDisplayType(dtDateTimeFormat);
    calc->SetRunningTotal(true);
    calc->SetCountBlanks(false);
    calc->SetCountNulls(true);
    auto *memo = CreateComponent<TRaveMemo>(page, header);
    memo->SetName("Memo5");
    // An XML parser turns a raw CR LF into a single line feed, so the carriage return survives
    // only if it is written as a character reference.
    memo->SetText("多行\r\n文本");
    memo->SetExpandParent(false);
    memo->SetHeight(0.5);
    memo->SetFontJustify(pjBlock);
    auto *dataMemo = CreateComponent<TRaveDataMemo>(page, data);
    dataMemo->SetName("DataMemo6");
    dataMemo->SetDataView(view);
    // Kept as plain text: loading must not need a parameter X or a field match for it.
    dataMemo->SetDataField("Param.X + NAME");
    dataMemo->SetTruncate(true);
    auto *hline = CreateComponent<TRaveHLine>(page, data);
    hline->SetName("HLine7");
    hline->SetLineWidth(2.5);
    hline->SetLineStyle(psDashDot);
    hline->SetLineWidthType(wtPoints);
    hline->SetColor(0x00FF00);
    hline->SetAnchor(0x50);
    auto *vline = CreateComponent<TRaveVLine>(page, data);
    vline->SetName("VLine8");
    // The number 6 is the same as psInsideFrame, which is what the loaded line is compared with.
    vline->SetLineStyle(6);
    auto *odd = CreateComponent<TRaveVLine>(page, data);
    odd->SetName("VLineOdd");
    odd->SetLineStyle(9);   // not a pen style: kept as given
    auto *bitmap = CreateComponent<TRaveBitmap>(page, page);
    bitmap->SetName("Logo");
    QImage image(4, 3, QImage::Format_ARGB32);
    // One solid colour, so any pixel can be checked after loading. The check is for the exact
    // colour, so the picture must be stored without loss.
    image.fill(QColor(10, 20, 30));
    bitmap->Image().SetImage(image);

    auto *postnet = CreateComponent<TRavePostNetBarCode>(page, page);
    postnet->SetName("POSTNETBARCODE9");
    postnet->SetText("12345");
    auto *i2of5 = CreateComponent<TRaveI2of5BarCode>(page, page);
    i2of5->SetName("I2OF5BARCODE10");
    i2of5->SetWideFactor(3);
    auto *code39 = CreateComponent<TRaveCode39BarCode>(page, page);
    code39->SetName("CODE39BARCODE11");
    code39->SetExtended(true);
    code39->SetUseChecksum(true);
    auto *code128 = CreateComponent<TRaveCode128BarCode>(page, page);
    code128->SetName("CODE128BARCODE12");
    code128->SetCodePage(cpCodeC);
    code128->SetDataField("Param.MyParamPm89881");
    code128->SetBarWidth(0.005);
    code128->SetBarHeight(0.4);
    code128->SetPrintReadable(false);
    code128->SetPrintTop(true);
    code128->SetPrintChecksum(true);
    code128->SetBarCodeJustify(pjCenter);
    code128->SetBarCodeRotation(Rot90);
    code128->Font().SetSize(8);
    auto *upc = CreateComponent<TRaveUPCBarCode>(page, page);
    upc->SetName("UPCBARCODE13");
    auto *ean = CreateComponent<TRaveEANBarCode>(page, page);
    ean->SetName("EANBARCODE14");
    ean->SetDataView(view);
    ean->SetDataField("NAME");

    // A second report with its automatic name "Report2", which the project file test selects. Its
    // text has no more than a name set.
    TRaveReport *second = manager.NewReport();
    CreateComponent<TRaveText>(second->FirstPage(), second->FirstPage())->SetName("Alone");
}

std::string Scratch(const std::string &name)
{
    return quillmark::test::ScratchDir("template_file") + "/" + name;
}

} // namespace

// Saves, loads into an empty manager and saves again. Equal texts show that loading loses nothing
// that was written, but a property that saving leaves out would be missing from both; the checks
// on single objects cover some of those.
TEST(TemplateRoundTrip, SavedAndLoadedIsTheSameProject)
{
    TRaveProjectManager original;
    BuildEverything(original);
    std::string first = SaveTemplateText(original);

    TRaveProjectManager loaded;
    // The second argument is just a label for error messages; nothing is read from a file of that
    // name.
    LoadTemplateText(first, "first.xml", loaded);
    std::string second = SaveTemplateText(loaded);
    EXPECT_EQ(first, second);

    // Spot checks on the loaded objects: classes, references, values.
    TRaveReport *report = loaded.FindReport("销售清单", true);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->Name(), "Report1");
    EXPECT_EQ(report->FirstPage()->Name(), "Page2");
    TRavePage *page = static_cast<TRavePage *>(report->FindOwned("Page1"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Orientation(), poLandscape);
    EXPECT_DOUBLE_EQ(page->PageWidth(), 8.5);

    auto *header = As<TRaveBand>(page->FindOwned("BandHeader1"));
    auto *data = As<TRaveDataBand>(page->FindOwned("BandData2"));
    // A data band is also a band, so the cast alone would accept the wrong class. IsExactly makes
    // sure that each element gave its own class.
    ASSERT_TRUE(IsExactly<TRaveBand>(header));
    ASSERT_TRUE(IsExactly<TRaveDataBand>(data));
    EXPECT_EQ(header->ControllerBand(), data);
    EXPECT_EQ(header->BandStyle().PrintLoc, (TBandPrintLocs{plBodyHeader}));
    EXPECT_EQ(header->BandStyle().PrintOcc, (TBandPrintOccs{poFirst, poNewPage}));
    // References have to lead to the very object in the loaded project, not to a copy, hence the
    // comparison of pointers.
    EXPECT_EQ(data->DataView(), loaded.FindOwned("DataView1"));
    EXPECT_DOUBLE_EQ(header->Width(), 7.9);

    auto *text = As<TRaveText>(page->FindOwned("Text1"));
    ASSERT_TRUE(IsExactly<TRaveText>(text));
    EXPECT_EQ(text->Text(), "第一行\n第二行 \"引号\" & <尖括号>");
    EXPECT_EQ(text->Font().Name(), "宋体");
    EXPECT_DOUBLE_EQ(text->Font().Size(), 14.5);
    EXPECT_EQ(text->Font().Style(), fsBold | fsItalic | fsUnderline | fsStrikeOut);
    EXPECT_EQ(text->Font().Charset(), 134);
    EXPECT_EQ(text->Font().Pitch(), fpFixed);
    EXPECT_EQ(text->FontJustify(), pjCenter);
    EXPECT_FALSE(text->HeightSet());
    EXPECT_EQ(text->Anchor(), 0x30);
    EXPECT_FALSE(As<TRaveText>(page->FindOwned("Text2"))->Visible());

    auto *memo = As<TRaveMemo>(page->FindOwned("Memo5"));
    ASSERT_TRUE(IsExactly<TRaveMemo>(memo));
    EXPECT_EQ(memo->Text(), "多行\r\n文本");
    EXPECT_FALSE(memo->ExpandParent());
    auto *calc = As<TRaveCalcText>(page->FindOwned("DataCalcText4"));
    EXPECT_EQ(calc->Controller(), data);
    EXPECT_EQ(calc->CalcType(), ctAverage);
    EXPECT_FALSE(calc->CountBlanks());
    auto *vline = As<TRaveVLine>(page->FindOwned("VLine8"));
    EXPECT_EQ(vline->LineStyle(), psInsideFrame);
    EXPECT_EQ(static_cast<int>(As<TRaveVLine>(page->FindOwned("VLineOdd"))->LineStyle()), 9);
    auto *bitmap = As<TRaveBitmap>(page->FindOwned("Logo"));
    ASSERT_FALSE(bitmap->Image().Empty());
    EXPECT_EQ(bitmap->Image().Image().pixelColor(2, 1), QColor(10, 20, 30));
    auto *code128 = As<TRaveCode128BarCode>(page->FindOwned("CODE128BARCODE12"));
    EXPECT_EQ(code128->CodePage(), cpCodeC);
    EXPECT_DOUBLE_EQ(code128->BarWidth(), 0.005);
    EXPECT_EQ(code128->BarCodeRotation(), Rot90);
    EXPECT_TRUE(IsExactly<TRaveEANBarCode>(page->FindOwned("EANBARCODE14")));

    // Owner lists: creation order is document order; parents as they were.
    EXPECT_EQ(page->Component(0)->Name(), "Region1");
    EXPECT_EQ(memo->Parent(), header);
    EXPECT_EQ(page->FindOwned("DataMemo6")->Parent(), data);
    auto *view = As<TRaveDataView>(loaded.FindOwned("DataView1"));
    ASSERT_EQ(view->Fields().size(), 5u);
    // Fields keep the order in which they were created, which puts the fifth, the BCD field, at
    // index 4.
    EXPECT_TRUE(IsExactly<TRaveBCDField>(view->Fields()[4]));
    // The lookup goes by field name and ignores case: "price" finds PRICE, whose component is
    // called FieldPrice.
    EXPECT_EQ(As<TRaveFloatField>(view->FindField("price"))->DisplayFormat(), "0.00;(0.00);'-'");
    EXPECT_EQ(view->Fields()[0]->FullName(), "名称");
}

TEST(TemplateRoundTrip, ThroughTheProjectFile)
{
    TRvProject project;
    project.Open();
    BuildEverything(project.ProjectManager());
    std::string path = Scratch("保存的模板.xml");   // a GBK path
    project.SaveToFile(path);
    // Taken before Close, as the project is then filled again from the file. The comparison below
    // thus sets the state in memory against what was read from disk.
    std::string before = SaveTemplateText(project.ProjectManager());
    project.Close();
    // The file is set while the project is closed; the Open that follows does the loading.
    project.SetProjectFile(path);
    project.Open();
    EXPECT_EQ(SaveTemplateText(project.ProjectManager()), before);
    EXPECT_TRUE(project.SelectReport("Report2", false));
}

TEST(TemplateRoundTrip, DefaultsAreNotWritten)
{
    TRaveProjectManager manager;
    TRaveReport *report = manager.NewReport();
    CreateComponent<TRaveMemo>(report->FirstPage(), report->FirstPage())->SetName("M");
    std::string xml = SaveTemplateText(manager);
    // The closing "/>" straight after the name is the point of the search: a single default value
    // written as an attribute would break the match.
    EXPECT_NE(xml.find("<Memo Name=\"M\"/>"), std::string::npos) << xml;
}

TEST(TemplateSample, ExampleLoads)
{
    TRvProject project;
    project.SetProjectFile(quillmark::test::SourcePath("examples/templates/sales-list.xml"));
    ASSERT_NO_THROW(project.Open());
    TRaveProjectManager &pm = project.ProjectManager();
    TRaveReport *report = pm.FindReport("SalesList", false);
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->FirstPage(), nullptr);
    // The null argument searches from the project itself, where views live. The band further down
    // is looked up with its page as the starting point.
    auto *view = As<TRaveDataView>(pm.FindRaveComponent("SalesView", nullptr));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->Fields().empty());
    auto *data = As<TRaveDataBand>(pm.FindRaveComponent("RowBand", report->FirstPage()));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->DataView(), view);
    // The sample holds every kind of component of the format.
    std::set<std::string> classes;
    // The page owns components at any depth, so those inside bands are found too. A set holds each
    // class once, so a count of 1 below means "at least one".
    for (TRaveComponent *c : report->FirstPage()->Components()) classes.insert(c->ClassName());
    for (const char *cls : {"TRaveRegion", "TRaveBand", "TRaveDataBand", "TRaveText", "TRaveDataText",
                            "TRaveCalcText", "TRaveMemo", "TRaveDataMemo", "TRaveHLine", "TRaveVLine",
                            "TRaveBitmap", "TRaveCode128BarCode"})
        EXPECT_EQ(classes.count(cls), 1u) << cls;
    // Saved again, it loads to the same project.
    std::string once = SaveTemplateText(pm);
    TRaveProjectManager again;
    // The comparison is between two saved texts and not with the sample file, whose layout may
    // differ from what saving writes.
    LoadTemplateText(once, "again", again);
    EXPECT_EQ(SaveTemplateText(again), once);
}

TEST(TemplateBroken, ClearErrorsNeverCrashes)
{
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Wraps the fragment in a valid project with view DV, report R and page P, so that the
    // fragment is the one thing that can fail.
    auto inPage = [&](const std::string &inner) {
        return head + "<RaveProject Version=\"1\">\n<DataView Name=\"DV\"/>\n<Report Name=\"R\">\n<Page Name=\"P\">\n" +
               inner + "\n</Page>\n</Report>\n</RaveProject>\n";
    };
    // Each text must be refused with a message that names the culprit. Among the values, "1,5" has
    // a comma for the decimal point and "1e999" is too large for a double. Names must differ by
    // more than case: "T1" and "t1" clash on one page, and so do the report "R" and the view "r".
    struct Case {
        std::string xml;
        const char *fragment;   // part of the message
    } cases[] = {
        {"<RaveProject", "XML"},
        {head + "<RaveProject><Report Name=\"R\"></RaveProject>", "XML"},
        {head + "<Project/>", "RaveProject"},
        {head + "<RaveProject Version=\"2\"/>", "\"2\""},
        {head + "<RaveProject Owner=\"me\"/>", "Owner"},
        {head + "<RaveProject><Text Name=\"T\"/></RaveProject>", "<Text>"},
        {head + "<RaveProject><Report Name=\"R\"><Text/></Report></RaveProject>", "<Text>"},
        {inPage("<Foo Name=\"F\"/>"), "<Foo>"},
        {inPage("<StringField Name=\"F\"/>"), "<StringField>"},
        {inPage("<Text Name=\"T\" Colour=\"red\"/>"), "Colour"},
        {inPage("<Text Name=\"T\" Left=\"1,5\"/>"), "1,5"},
        {inPage("<Text Name=\"T\" Left=\"\"/>"), "Left"},
        {inPage("<Text Name=\"T\" Left=\"1e999\"/>"), "1e999"},
        {inPage("<Text Name=\"T\" Truncate=\"maybe\"/>"), "maybe"},
        {inPage("<Text Name=\"T\" FontJustify=\"pjMiddle\"/>"), "pjMiddle"},
        {inPage("<Text Name=\"T\" FontSize=\"0\"/>"), "FontSize"},
        {inPage("<Text Name=\"T\" FontStyle=\"fsBold,fsHeavy\"/>"), "fsHeavy"},
        {inPage("<Text Name=\"T\" Anchor=\"300\"/>"), "Anchor"},
        {inPage("<Band Name=\"B\" PrintLoc=\"plEverywhere\"/>"), "plEverywhere"},
        {inPage("<Text Name=\"T1\"/><Text Name=\"t1\"/>"), "t1"},
        {inPage("<Text Name=\"1abc\"/>"), "1abc"},
        {inPage("<DataBand Name=\"B\" DataView=\"Nope\"/>"), "Nope"},
        {inPage("<Text Name=\"T\"/><Band Name=\"B\" ControllerBand=\"T\"/>"), "ControllerBand"},
        {inPage("<CalcText Name=\"C\" Controller=\"Missing\"/>"), "Missing"},
        {inPage("<HLine Name=\"L\" LineStyle=\"psWavy\"/>"), "psWavy"},
        {inPage("<HLine Name=\"L\" LineStyle=\"300\"/>"), "LineStyle"},
        {inPage("<Code128BarCode Name=\"C\" CodePage=\"cpCodeD\"/>"), "cpCodeD"},
        {inPage("<Bitmap Name=\"B\" Image=\"!!!\"/>"), "Image"},
        {inPage("<Text Name=\"T\">words</Text>"), "words"},
        {inPage("<Page Name=\"P2\"/>"), "<Page>"},
        {head + "<RaveProject><Report Name=\"R\" FirstPage=\"None\"><Page Name=\"P\"/></Report></RaveProject>", "None"},
        {head + "<RaveProject><DataView Name=\"D\"><StringField Name=\"S\"><Text/></StringField></DataView></RaveProject>", "<Text>"},
        {head + "<RaveProject><Report Name=\"R\"/><DataView Name=\"r\"/></RaveProject>", "\"r\""},
    };
    for (const Case &c : cases) {
        // A new manager for each case, so that names left by a half loaded project cannot cause
        // the next error.
        TRaveProjectManager manager;
        try {
            LoadTemplateText(c.xml, "broken.xml", manager);
            // Records the failure and goes on with the next case. An exception of any other type
            // is not caught and fails the whole test.
            ADD_FAILURE() << "loaded: " << c.xml;
        } catch (const ERaveTemplateError &e) {
            std::string message = e.what();
            EXPECT_NE(message.find("broken.xml"), std::string::npos) << message;
            EXPECT_NE(message.find(c.fragment), std::string::npos) << message << "\n" << c.xml;
        }
    }
}

TEST(TemplateBroken, MessagesNameTheLine)
{
    std::string xml = "<RaveProject>\n<Report Name=\"R\">\n<Page Name=\"P\">\n\n<Text Name=\"T\" Top=\"x\"/>\n"
                      "</Page></Report></RaveProject>";
    TRaveProjectManager manager;
    try {
        LoadTemplateText(xml, "lines.xml", manager);
        FAIL();
    } catch (const ERaveTemplateError &e) {
        EXPECT_NE(std::string(e.what()).find("第 5 行"), std::string::npos) << e.what();
    }
}

TEST(TemplateBroken, DocumentTypesAreRefused)
{
    std::string secret = Scratch("secret.txt");
    quillmark::test::WriteFile(secret, "TOPSECRET");
    // The same body serves all three documents; each declares the entity x in its own way, and the
    // attribute uses it between a and b.
    const std::string body = "<RaveProject><Report Name=\"R\"><Page Name=\"P\"><Text Name=\"T\" Text=\"a&x;b\"/>"
                             "</Page></Report></RaveProject>";
    // Here x stands for the contents of a file on disk. If the parser read that file, its words
    // could turn up in the text or in the error message.
    std::string external = "<?xml version=\"1.0\"?>\n<!DOCTYPE RaveProject [<!ENTITY x SYSTEM \"file://" + secret +
                           "\">]>\n" + body;
    // Entities that would grow to gigabytes when expanded.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE RaveProject [<!ENTITY a \"aaaaaaaaaa\">";
    std::string prev = "a";
    // Each entity is ten times the one before: a has 10 characters, b 100, and j, the tenth, 10 to
    // the power of 10. The document itself stays small, so refusing it must not depend on its
    // length.
    for (char name = 'b'; name <= 'j'; ++name) {
        laughs += std::string("<!ENTITY ") + name + " \"";
        for (int i = 0; i < 10; ++i) laughs += "&" + prev + ";";
        laughs += "\">";
        prev = std::string(1, name);
    }
    laughs += "<!ENTITY x \"&j;\">]>\n" + body;
    std::string plain = "<?xml version=\"1.0\"?>\n<!DOCTYPE RaveProject [<!ENTITY x \"y\">]>\n" + body;
    // Pointers rather than copies, so that the loop can tell by address which document it is on.
    const std::string *cases[] = {&external, &laughs, &plain};
    for (const std::string *xmlp : cases) {
        const std::string &xml = *xmlp;
        TRaveProjectManager manager;
        try {
            LoadTemplateText(xml, "entity.xml", manager);
            ADD_FAILURE() << "loaded";
        } catch (const ERaveTemplateError &e) {
            std::string message = e.what();
            EXPECT_EQ(message.find("TOPSECRET"), std::string::npos);
            // For the harmless entity the message must mention DOCTYPE, which shows that the
            // declaration itself is refused and not just what it does. The other two may fail with
            // a different message.
            if (xmlp == &plain) {
                EXPECT_NE(message.find("DOCTYPE"), std::string::npos) << quillmark::classlib::toUtf8(message);
            }
        }
        // No component may have been created before the refusal, so the text T must not be found.
        EXPECT_EQ(manager.FindRaveComponent("T", nullptr), nullptr);
    }
}

TEST(TemplateBroken, GbkEncodedFilesLoad)
{
    // Declared GBK: "报表" in GBK bytes is B1 A8 B1 ED.
    std::string xml = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<RaveProject><Report Name=\"R\" FullName=\""
                      "\xB1\xA8\xB1\xED\"/></RaveProject>";
    std::string path = Scratch("gbk.xml");
    quillmark::test::WriteFile(path, xml);
    TRaveProjectManager manager;
    // Goes through a file, so the loader gets the raw bytes and has to follow the encoding in the
    // XML declaration. The name must then equal the program's own literal, and a report without
    // pages must load.
    LoadTemplateFile(path, manager);
    EXPECT_EQ(manager.FindReport("R", false)->FullName(), "报表");
}

TEST(TemplateSample, DocumentedExampleIsTheSample)
{
    std::string doc = quillmark::test::ReadFile(quillmark::test::SourcePath("docs/template-format.md"));
    // The first xml block in the document is the one compared, so an example placed before it
    // would break this test.
    size_t start = doc.find("```xml\n");
    ASSERT_NE(start, std::string::npos);
    // 7 is the length of the opening fence with its line break: three backticks, "xml" and the
    // newline.
    start += 7;
    size_t end = doc.find("\n```", start);
    ASSERT_NE(end, std::string::npos);
    std::string sample = quillmark::test::ReadFile(quillmark::test::SourcePath("examples/templates/sales-list.xml"));
    // The search for the end stops before the last line break of the block, so it is added again
    // here. The match is byte for byte: a change to the sample has to be made in the document too.
    EXPECT_EQ(doc.substr(start, end - start) + "\n", sample);
}
