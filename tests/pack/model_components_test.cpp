// Component model: class identity, names, owner and parent lists, geometry, references.
#include <gtest/gtest.h>

#include <QImage>

#include "TestEnv.h"
#include "pack/RavePack.h"

using namespace quillmark::pack;

namespace {

// A memo class of another library: same properties and behaviour, a class of its own.
class ForeignMemo : public TRaveMemoBase {
public:
    using TRaveMemoBase::TRaveMemoBase;
};
// It derives from the base and not from TRaveDataMemo, so it shares the behaviour while an exact
// test for TRaveDataMemo must fail.
class ForeignDataMemo : public TRaveDataMemoBase {
public:
    using TRaveDataMemoBase::TRaveDataMemoBase;
};

// Members are initialised in the order they are declared: the report comes from the manager and
// the page from the report, so this order must stay.
struct PageFixture : ::testing::Test {
    TRaveProjectManager manager;
    TRaveReport *report = manager.NewReport();
    TRavePage *page = report->FirstPage();
};

} // namespace

// IsExactly compares the object's own class, while Is accepts descendants too. Code that treats
// plain bands and data bands differently needs the exact form, since a data band passes
// Is<TRaveBand>.
TEST(ModelIdentity, ExactClassExcludesDescendants)
{
    TRavePage page(nullptr);
    auto *band = CreateComponent<TRaveBand>(&page);
    auto *dataBand = CreateComponent<TRaveDataBand>(&page);
    auto *text = CreateComponent<TRaveText>(&page);
    auto *dataText = CreateComponent<TRaveDataText>(&page);
    auto *calc = CreateComponent<TRaveCalcText>(&page);
    auto *memo = CreateComponent<TRaveMemo>(&page);
    auto *dataMemo = CreateComponent<TRaveDataMemo>(&page);
    auto *foreignMemo = CreateComponent<ForeignMemo>(&page);
    auto *foreignDataMemo = CreateComponent<ForeignDataMemo>(&page);

    EXPECT_TRUE(IsExactly<TRaveBand>(band));
    EXPECT_FALSE(IsExactly<TRaveBand>(dataBand));
    EXPECT_TRUE(Is<TRaveBand>(dataBand));
    EXPECT_TRUE(IsExactly<TRaveDataBand>(dataBand));

    EXPECT_TRUE(IsExactly<TRaveText>(text));
    EXPECT_FALSE(IsExactly<TRaveText>(dataText));
    EXPECT_FALSE(IsExactly<TRaveDataText>(calc));
    EXPECT_TRUE(IsExactly<TRaveCalcText>(calc));

    EXPECT_TRUE(IsExactly<TRaveMemo>(memo));
    EXPECT_TRUE(IsExactly<TRaveDataMemo>(dataMemo));
    EXPECT_FALSE(IsExactly<TRaveMemo>(foreignMemo));
    EXPECT_FALSE(IsExactly<TRaveDataMemo>(foreignDataMemo));
    // The data memo shares only the memo base with TRaveMemo as far as exact tests go: it is not
    // exactly a TRaveMemo, yet it passes Is<TRaveMemoBase>.
    EXPECT_FALSE(IsExactly<TRaveMemo>(dataMemo));
    // The engine sees every memo through the bases.
    EXPECT_TRUE(Is<TRaveMemoBase>(foreignMemo));
    EXPECT_TRUE(Is<TRaveDataMemoBase>(foreignDataMemo));
    EXPECT_TRUE(Is<TRaveMemoBase>(dataMemo));
    // Casting up to the component first makes dynamic_cast search for the binding at run time, as
    // code holding only a component pointer has to.
    EXPECT_NE(dynamic_cast<TRaveDataBinding *>(static_cast<TRaveComponent *>(foreignDataMemo)), nullptr);
    // A foreign class keeps the pack's class name, so it saves as the pack's memo.
    EXPECT_STREQ(foreignMemo->ClassName(), "TRaveMemo");
    // Null gives false, so callers may pass a pointer without testing it first.
    EXPECT_FALSE(IsExactly<TRaveText>(nullptr));
}

TEST(ModelIdentity, ForeignMemoHasMemoDefaults)
{
    // The class adds nothing of its own, so these defaults have to be set in the memo base and not
    // in TRaveMemo.
    ForeignMemo foreign(nullptr);
    TRaveMemo memo(nullptr);
    EXPECT_TRUE(foreign.ExpandParent());
    EXPECT_DOUBLE_EQ(foreign.Height(), 2.0);
    EXPECT_DOUBLE_EQ(memo.Height(), 2.0);
    EXPECT_DOUBLE_EQ(memo.Width(), 2.0);
    EXPECT_FALSE(memo.Truncate());
}

// A name starts with an ASCII letter or an underscore and goes on with letters, digits and
// underscores. Blanks, hyphens, dots, quotes and Chinese characters raise.
TEST(ModelNames, IdentifierRules)
{
    TRavePage page(nullptr);
    struct Case {
        const char *name;
        bool valid;
    } cases[] = {
        {"Text1", true}, {"_x", true}, {"a_B_9", true}, {"Xfukkm55917AMOUNT", true},
        {"1Text", false}, {"Text 1", false}, {"Text-1", false}, {"名称", false}, {"a.b", false},
        {"O'Brien", false},
    };
    for (const Case &c : cases) {
        auto *text = CreateComponent<TRaveText>(&page);
        if (c.valid) {
            EXPECT_NO_THROW(text->SetName(c.name)) << c.name;
            EXPECT_EQ(text->Name(), c.name);
        } else {
            EXPECT_THROW(text->SetName(c.name), ERaveNameError) << c.name;
            // The check comes before the assignment, so a rejected name leaves the old one, here
            // empty, in place.
            EXPECT_EQ(text->Name(), "");
        }
    }
}

// Names are unique per owner and compared without case. The owner's lookup has to follow each
// rename and each deletion, or a name would stay taken after its component has given it up.
TEST(ModelNames, DuplicateWithinOwnerIgnoresCase)
{
    TRavePage page(nullptr), otherPage(nullptr);
    auto *a = CreateComponent<TRaveText>(&page);
    auto *b = CreateComponent<TRaveText>(&page);
    auto *c = CreateComponent<TRaveText>(&otherPage);
    EXPECT_EQ(a->Name(), "");   // empty until set
    a->SetName("Text1");
    EXPECT_THROW(b->SetName("TEXT1"), ERaveNameError);
    EXPECT_EQ(b->Name(), "");
    EXPECT_NO_THROW(c->SetName("text1"));   // another owner
    // The component finds its own entry under this name, so the duplicate test must not count the
    // component itself.
    EXPECT_NO_THROW(a->SetName("TEXT1"));   // renaming itself in another case
    a->SetName("Other");
    EXPECT_NO_THROW(b->SetName("Text1"));   // the old name is free again
    EXPECT_EQ(page.FindOwned("OTHER"), a);
    EXPECT_EQ(page.FindOwned("text1"), b);
    delete b;
    // Deleting a component also removes its name from the owner, so the lookup does not return a
    // dangling pointer and the name can be used again.
    EXPECT_EQ(page.FindOwned("text1"), nullptr);
    auto *d = CreateComponent<TRaveText>(&page);
    EXPECT_NO_THROW(d->SetName("Text1"));
}

TEST_F(PageFixture, OwnerListKeepsCreationOrderAtAnyDepth)
{
    // The first argument is the owner and the second the parent. The owner's list is flat and
    // keeps the order of creation, whatever the depth; a parent lists its direct children only.
    auto *region = CreateComponent<TRaveRegion>(page, page);
    auto *band = CreateComponent<TRaveBand>(page, region);
    auto *text = CreateComponent<TRaveText>(page, band);
    auto *band2 = CreateComponent<TRaveDataBand>(page, region);
    auto *line = CreateComponent<TRaveHLine>(page, band);
    std::vector<TRaveComponent *> expected = {region, band, text, band2, line};
    EXPECT_EQ(page->Components(), expected);
    EXPECT_EQ(page->Component(3), band2);
    // Valid indexes run from 0 to 4 for five components, so 5 is the first that raises.
    EXPECT_THROW(page->Component(5), ERaveError);
    EXPECT_EQ(band->Children(), (std::vector<TRaveComponent *>{text, line}));
    EXPECT_EQ(region->Children(), (std::vector<TRaveComponent *>{band, band2}));
    EXPECT_EQ(text->Owner(), page);
    EXPECT_EQ(text->Parent(), band);
    EXPECT_EQ(text->ProjectManager(), &manager);

    // Moving to another parent changes the parent lists only.
    line->SetParent(band2);
    EXPECT_EQ(band->Children(), (std::vector<TRaveComponent *>{text}));
    EXPECT_EQ(band2->Children(), (std::vector<TRaveComponent *>{line}));
    EXPECT_EQ(page->Components(), expected);

    // Freeing a component leaves the owner list and the parent list.
    delete text;
    // The components after the freed one move up, and the order of the rest does not change.
    EXPECT_EQ(page->Components(), (std::vector<TRaveComponent *>{region, band, band2, line}));
    EXPECT_TRUE(band->Children().empty());
    // Freeing a parent detaches (does not free) children of another owner.
    delete region;
    // The region was the band's parent, but the page owns both. The band therefore outlives the
    // region with a null parent, and the page keeps three components: band, band2 and line.
    EXPECT_EQ(band->Parent(), nullptr);
    EXPECT_EQ(page->ComponentCount(), 3);
}

TEST_F(PageFixture, ParentLoopsRaise)
{
    auto *region = CreateComponent<TRaveRegion>(page, page);
    auto *band = CreateComponent<TRaveBand>(page, region);
    // The region is already the band's parent, so this would close a circle, and a walk up the
    // parents would never end. A component as its own parent is the shortest such circle.
    EXPECT_THROW(region->SetParent(band), ERaveClassError);
    EXPECT_THROW(band->SetParent(band), ERaveClassError);
    // The refused call leaves the former parent in place.
    EXPECT_EQ(region->Parent(), page);
}

TEST_F(PageFixture, BandIsAsWideAsItsRegionAndHasNoPosition)
{
    auto *region = CreateComponent<TRaveRegion>(page, page);
    region->SetLeft(0.3);
    region->SetTop(0.4);
    region->SetWidth(7.5);
    auto *band = CreateComponent<TRaveBand>(page, region);
    // A band accepts a left and a top but reads back 0 for both; only its height is its own.
    band->SetLeft(1.0);
    band->SetTop(2.0);
    band->SetHeight(0.75);
    EXPECT_DOUBLE_EQ(band->Width(), 7.5);
    EXPECT_DOUBLE_EQ(band->Left(), 0.0);
    EXPECT_DOUBLE_EQ(band->Top(), 0.0);
    EXPECT_DOUBLE_EQ(band->Height(), 0.75);
    region->SetWidth(5.0);
    // The width is not copied when the band is created. It follows the region, so 5.0 shows
    // without touching the band.
    EXPECT_DOUBLE_EQ(band->Width(), 5.0);
    EXPECT_DOUBLE_EQ(region->Left(), 0.3);   // setters never clobber each other
    EXPECT_DOUBLE_EQ(region->Top(), 0.4);
}

TEST_F(PageFixture, GeometrySettersAreIndependent)
{
    auto *memo = CreateComponent<TRaveMemo>(page);
    memo->SetLeft(1.25);
    memo->SetTop(0.5);
    memo->SetWidth(3.0);
    memo->SetHeight(0.4);
    memo->SetAnchor(MakeAnchor(acSpread, acKeep));
    memo->SetVisible(false);
    EXPECT_DOUBLE_EQ(memo->Left(), 1.25);
    EXPECT_DOUBLE_EQ(memo->Top(), 0.5);
    EXPECT_DOUBLE_EQ(memo->Width(), 3.0);
    EXPECT_DOUBLE_EQ(memo->Height(), 0.4);
    EXPECT_DOUBLE_EQ(memo->Right(), 4.25);
    // An anchor packs both directions into one number, vertical in the high hex digit and
    // horizontal in the low one. Spread with keep is 0x50, and 0x30 splits back into stretch and
    // keep.
    EXPECT_EQ(memo->Anchor(), 0x50);
    EXPECT_EQ(AnchorVertical(0x30), acStretch);
    EXPECT_EQ(AnchorHorizontal(0x30), acKeep);
    EXPECT_FALSE(memo->Visible());
}

TEST_F(PageFixture, TextHeightFollowsFontUnlessSet)
{
    auto *text = CreateComponent<TRaveText>(page);
    // Until a height is set, it is derived from the font whenever it is read, so a font change
    // shows at once.
    double h10 = text->Height();
    EXPECT_GT(h10, 0.1);
    EXPECT_LT(h10, 0.3);
    text->Font().SetSize(20);
    // Twice the size should give about twice the height; the factor 1.7 leaves room for rounding
    // in the font metrics.
    EXPECT_GT(text->Height(), h10 * 1.7);
    text->SetHeight(0.5);
    // Once set, the height wins over the font, which is still at 20 points.
    EXPECT_DOUBLE_EQ(text->Height(), 0.5);
}

TEST(ModelDefaults, ClassDefaults)
{
    TRaveCalcText calc(nullptr);
    EXPECT_FALSE(calc.RunningTotal());
    EXPECT_TRUE(calc.CountBlanks());
    EXPECT_FALSE(calc.CountNulls());
    EXPECT_EQ(calc.DisplayType(), dtNumericFormat);
    EXPECT_EQ(calc.FontJustify(), pjLeft);

    TRaveHLine h(nullptr);
    TRaveVLine v(nullptr);
    EXPECT_DOUBLE_EQ(h.LineWidth(), 1.0);
    EXPECT_EQ(h.LineWidthType(), wtPixels);
    EXPECT_EQ(h.LineStyle(), psSolid);
    // A horizontal line has no height and a vertical one no width; thickness is the separate line
    // width, here 1 pixel.
    EXPECT_DOUBLE_EQ(h.Height(), 0.0);
    EXPECT_DOUBLE_EQ(v.Width(), 0.0);
    v.SetLineStyle(4);
    EXPECT_EQ(v.LineStyle(), psDashDotDot);

    TRaveCode128BarCode code128(nullptr);
    EXPECT_EQ(code128.CodePage(), cpCodeA);
    code128.SetCodePage(7);   // kept as given
    EXPECT_EQ(static_cast<int>(code128.CodePage()), 7);
    code128.SetBarWidth(0.003);
    EXPECT_DOUBLE_EQ(code128.BarWidth(), 0.003);
    EXPECT_DOUBLE_EQ(code128.Width(), 2.0);
    EXPECT_DOUBLE_EQ(code128.Height(), 0.5);
    EXPECT_EQ(code128.BarCodeRotation(), Rot0);

    TRaveFont font;
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_DOUBLE_EQ(font.Size(), 10.0);
    EXPECT_EQ(font.Style(), 0);

    TRavePage page(nullptr);
    // Zero means that the page has no size of its own.
    EXPECT_DOUBLE_EQ(page.PageWidth(), 0.0);
    EXPECT_DOUBLE_EQ(page.PageHeight(), 0.0);
}

TEST(ModelFont, ScratchFontCopiesBack)
{
    TRaveText text(nullptr);
    text.Font().SetColor(0x0000FF);
    text.Font().SetCharset(134);
    TRaveFont scratch;
    // The copy comes first because SetFont replaces the whole font. Colour and charset are not set
    // on the scratch font, so they survive only through this Assign.
    scratch.Assign(text.Font());
    scratch.SetName("SimSun");
    scratch.SetSize(12.5);
    // Styles are bits in one number, so bold and underline combine while italic stays off.
    scratch.SetStyle(fsBold | fsUnderline);
    text.SetFont(scratch);
    EXPECT_EQ(text.Font().Name(), "SimSun");
    EXPECT_DOUBLE_EQ(text.Font().Size(), 12.5);
    EXPECT_TRUE(text.Font().Bold());
    EXPECT_TRUE(text.Font().Underline());
    EXPECT_FALSE(text.Font().Italic());
    EXPECT_EQ(text.Font().Color(), 0x0000FFu);   // colour and charset kept
    EXPECT_EQ(text.Font().Charset(), 134);
}

// References point across owners: the page owns the bands and texts, while the view comes from the
// manager. When a target is deleted, each component referring to it must drop its pointer, or a
// later read would use freed memory.
TEST_F(PageFixture, ReferencesAreClearedWhenTheTargetGoes)
{
    TRaveDataView *view = manager.NewDataView();
    auto *region = CreateComponent<TRaveRegion>(page, page);
    auto *header = CreateComponent<TRaveBand>(page, region);
    auto *data = CreateComponent<TRaveDataBand>(page, region);
    auto *text = CreateComponent<TRaveDataText>(page, data);
    auto *calc = CreateComponent<TRaveCalcText>(page, header);
    auto *memo = CreateComponent<ForeignDataMemo>(page, data);
    auto *bar = CreateComponent<TRaveEANBarCode>(page, data);
    header->SetControllerBand(data);
    data->SetDataView(view);
    text->SetDataView(view);
    memo->SetDataView(view);
    bar->SetDataView(view);
    calc->SetController(data);
    calc->SetDataView(view);
    // A band can't be its own controller.
    EXPECT_THROW(header->SetControllerBand(header), ERaveClassError);

    delete view;
    EXPECT_EQ(data->DataView(), nullptr);
    EXPECT_EQ(text->DataView(), nullptr);
    EXPECT_EQ(memo->DataView(), nullptr);
    EXPECT_EQ(bar->DataView(), nullptr);
    EXPECT_EQ(calc->DataView(), nullptr);
    // Only references to the deleted view are cleared; the same component's controller still
    // points to the living band.
    EXPECT_EQ(calc->Controller(), data);
    // The data band is controller for the header and the calc text and parent for the data text,
    // so all three links have to be cut by one delete.
    delete data;   // also frees nothing it does not own; its children lose their parent
    EXPECT_EQ(header->ControllerBand(), nullptr);
    EXPECT_EQ(calc->Controller(), nullptr);
    EXPECT_EQ(text->Parent(), nullptr);
}

TEST_F(PageFixture, AnnouncementChangesNothing)
{
    auto *region = CreateComponent<TRaveRegion>(page, page);
    region->SetName("Region1");
    region->SetLeft(0.3);
    manager.AddComponent(region);
    EXPECT_TRUE(region->Announced());
    EXPECT_EQ(region->Name(), "Region1");
    EXPECT_DOUBLE_EQ(region->Left(), 0.3);
    // The region was already in the page's list when it was created, so announcing it must not
    // enter it a second time.
    EXPECT_EQ(page->ComponentCount(), 1);
    TRaveText loose(nullptr);
    // Announcing also works for a component that has neither owner nor parent.
    AnnounceComponent(&loose);
    EXPECT_TRUE(loose.Announced());
}

TEST(ModelBitmap, LoadsPicturesAndRejectsOthers)
{
    std::string dir = quillmark::test::ScratchDir("model_bitmap");
    // Width and height differ, so a mix-up of the two would show.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    std::string png = dir + "/p.png", jpg = dir + "/p.jpg", bad = dir + "/bad.png";
    ASSERT_TRUE(image.save(QString::fromStdString(png)));
    ASSERT_TRUE(image.save(QString::fromStdString(jpg)));
    quillmark::test::WriteFile(bad, "not a picture");

    TRaveBitmap bitmap(nullptr);
    EXPECT_TRUE(bitmap.Image().Empty());
    bitmap.Image().LoadFromFile(png);
    EXPECT_EQ(bitmap.Image().PixelWidth(), 30);
    bitmap.Image().LoadFromFile(jpg);
    EXPECT_EQ(bitmap.Image().PixelHeight(), 20);
    // The file has a picture's extension but plain text inside, so the content decides. A missing
    // file raises the same class, and callers need to catch only one.
    EXPECT_THROW(bitmap.Image().LoadFromFile(bad), ERaveImageError);
    EXPECT_THROW(bitmap.Image().LoadFromFile(dir + "/missing.png"), ERaveImageError);
    EXPECT_FALSE(bitmap.Image().Empty());   // a failed load keeps the picture
    // That the load raises was checked above; this looks at the message, which must name the file.
    try {
        bitmap.Image().LoadFromFile(bad);
    } catch (const ERaveImageError &e) {
        EXPECT_NE(std::string(e.what()).find("bad.png"), std::string::npos);
    }
}

TEST(ModelCreation, ManyComponentsStayCheap)
{
    // Thousands of named components on one page: names are checked through the owner's map.
    TRavePage page(nullptr);
    // Comparing each new name with all earlier ones would take about 20000 * 20000 / 2 = 200
    // million comparisons, which is why the check must be a lookup.
    for (int i = 0; i < 20000; ++i) {
        auto *text = CreateComponent<TRaveDataText>(&page);
        text->SetName("DataField" + std::to_string(i));
    }
    EXPECT_EQ(page.ComponentCount(), 20000);
    // The last name is looked up in lower case, so the lookup ignores case at this size too.
    EXPECT_NE(page.FindOwned("datafield19999"), nullptr);
}
