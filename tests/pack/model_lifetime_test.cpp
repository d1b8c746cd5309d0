// Component lifetime: every component is freed exactly once, whatever the order of creation,
// the owner and parent trees and the references between them, and no list keeps a freed one.
// Destruction counts make a double or missing free visible without a memory checker; under
// AddressSanitizer or valgrind a stale owner, parent or reference list shows as an error too.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "pack/RavePack.h"

using namespace quillmark::pack;
using quillmark::test::ScratchDir;

namespace {

// Frees per component id, grown as components are made.
std::vector<int> gFrees;

int Made() { return static_cast<int>(gFrees.size()); }
bool EachFreedOnce()
{
    return std::all_of(gFrees.begin(), gFrees.end(), [](int n) { return n == 1; });
}
int FreedCount()
{
    return static_cast<int>(std::count_if(gFrees.begin(), gFrees.end(), [](int n) { return n > 0; }));
}

// A pack class that counts its destruction; it keeps the pack class's name.
template <class Base>
class Counted : public Base {
public:
    explicit Counted(TRaveComponent *owner) : Base(owner), id_(Made()) { gFrees.push_back(0); }
    ~Counted() override { ++gFrees[static_cast<size_t>(id_)]; }
    int Id() const { return id_; }

private:
    int id_;
};

using CText = Counted<TRaveText>;
using CDataText = Counted<TRaveDataText>;
using CCalcText = Counted<TRaveCalcText>;
using CBand = Counted<TRaveBand>;
using CDataBand = Counted<TRaveDataBand>;
using CRegion = Counted<TRaveRegion>;
using CBitmap = Counted<TRaveBitmap>;
using CStringField = Counted<TRaveStringField>;
using CIntegerField = Counted<TRaveIntegerField>;
using CBarCode = Counted<TRaveCode128BarCode>;

bool HasChild(const TRaveComponent *parent, const TRaveComponent *child)
{
    const auto &list = parent->Children();
    return std::find(list.begin(), list.end(), child) != list.end();
}
bool HasOwned(const TRaveComponent *owner, const TRaveComponent *c)
{
    const auto &list = owner->Components();
    return std::find(list.begin(), list.end(), c) != list.end();
}

struct Lifetime : ::testing::Test {
    void SetUp() override { gFrees.clear(); }
};

// The shape of a report built in code by a host: a data view with fields, two regions with
// bands whose texts reference the view, a summary that counts over the data band, pictures and
// texts on the page, a second report; some components are created before the parent they get
// or move to another parent.
std::unique_ptr<TRaveProjectManager> BuildSalesProject(bool crossReport)
{
    auto manager = std::make_unique<TRaveProjectManager>();
    TRaveDataView *view = manager->NewDataView();
    view->SetName("SalesView");
    auto *name = new CStringField(view);
    name->SetName("SalesViewName");
    name->SetFieldName("Name");
    auto *amount = CreateComponent<CIntegerField>(view, view);
    amount->SetName("SalesViewAmount");
    amount->SetFieldName("Amount");

    TRaveReport *report = manager->NewReport();
    report->SetName("Sales");
    TRavePage *page = report->FirstPage();
    // Created before its band and region exist.
    auto *early = CreateComponent<CText>(page);
    early->SetName("EarlyText");
    auto *region = CreateComponent<CRegion>(page, page);
    region->SetName("MainRegion");
    region->SetWidth(7.0);
    region->SetHeight(8.0);
    auto *title = CreateComponent<CBand>(page, region);
    title->SetName("TitleBand");
    early->SetParent(title);
    auto *rows = CreateComponent<CDataBand>(page, region);
    rows->SetName("RowBand");
    rows->SetDataView(view);
    title->SetControllerBand(rows);
    auto *nameText = CreateComponent<CDataText>(page, rows);
    nameText->SetName("NameText");
    nameText->SetDataView(view);
    nameText->SetDataField("Name");
    auto *code = CreateComponent<CBarCode>(page, rows);
    code->SetName("NameCode");
    code->SetDataView(view);
    auto *total = CreateComponent<CCalcText>(page, title);
    total->SetName("TotalText");
    total->SetController(rows);
    total->SetDataView(view);
    total->SetDataField("Amount");
    auto *markRegion = CreateComponent<CRegion>(page, page);
    markRegion->SetName("MarkRegion");
    auto *markBand = CreateComponent<CBand>(page, markRegion);
    markBand->SetName("MarkBand");
    auto *mark = CreateComponent<CText>(page, markBand);
    mark->SetName("MarkText");
    auto *logo = CreateComponent<CBitmap>(page, page);
    logo->SetName("Logo");
    // Moved to another band after it was placed.
    mark->SetParent(title);

    TRaveReport *other = manager->NewReport();
    other->SetName("Other");
    auto *otherTotal = CreateComponent<CCalcText>(other->FirstPage(), other->FirstPage());
    otherTotal->SetName("OtherTotal");
    otherTotal->SetDataView(view);
    // Counting over the first report's data band: allowed in memory, not in a template file.
    if (crossReport) otherTotal->SetController(rows);
    return manager;
}

} // namespace

TEST_F(Lifetime, AProjectBuiltInCodeFreesEveryComponentOnce)
{
    auto manager = BuildSalesProject(false);
    const int made = Made();
    ASSERT_GT(made, 10);
    const std::string dir = ScratchDir("model_lifetime_save");
    SaveTemplateFile(dir + "/sales.qrt", *manager);
    EXPECT_EQ(FreedCount(), 0);
    manager.reset();
    EXPECT_EQ(Made(), made);
    EXPECT_EQ(FreedCount(), made);
    EXPECT_TRUE(EachFreedOnce());

    // The saved file opens and closes again as a project of its own.
    TRvProject project;
    project.SetProjectFile(dir + "/sales.qrt");
    project.Open();
    ASSERT_TRUE(project.SelectReport("Sales", false));
    EXPECT_NE(project.ProjectManager().FindRaveComponent("OtherTotal", nullptr), nullptr);
    project.Close();
    EXPECT_EQ(project.SelectedReport(), nullptr);
    project.Open();
    EXPECT_NE(project.ProjectManager().FindReport("Other", false), nullptr);
}

TEST_F(Lifetime, FreeingOneReportLeavesTheOtherWithoutStaleReferences)
{
    for (const char *first : {"Sales", "Other", "SalesView"}) {
        SCOPED_TRACE(first);
        gFrees.clear();
        auto manager = BuildSalesProject(true);
        const int made = Made();
        TRaveComponent *gone = manager->FindRaveComponent(first, nullptr);
        ASSERT_NE(gone, nullptr);
        delete gone;
        EXPECT_EQ(manager->FindRaveComponent(first, nullptr), nullptr);
        EXPECT_FALSE(HasOwned(manager.get(), gone));
        auto *otherTotal = As<TRaveCalcText>(manager->FindRaveComponent("OtherTotal", nullptr));
        auto *total = As<TRaveCalcText>(manager->FindRaveComponent("TotalText", nullptr));
        if (std::string(first) == "Sales") {
            ASSERT_NE(otherTotal, nullptr);
            EXPECT_EQ(otherTotal->Controller(), nullptr);
            EXPECT_NE(otherTotal->DataView(), nullptr);
        } else if (std::string(first) == "SalesView") {
            ASSERT_NE(total, nullptr);
            EXPECT_EQ(total->DataView(), nullptr);
            EXPECT_NE(total->Controller(), nullptr);
            auto *rows = As<TRaveDataBand>(manager->FindRaveComponent("RowBand", nullptr));
            ASSERT_NE(rows, nullptr);
            EXPECT_EQ(rows->DataView(), nullptr);
        } else {
            ASSERT_NE(total, nullptr);
            EXPECT_NE(total->Controller(), nullptr);
        }
        manager.reset();
        EXPECT_EQ(FreedCount(), made);
        EXPECT_TRUE(EachFreedOnce());
    }
}

// Where the child sits in the owner list against its parent, and which one is freed first.
struct OrderCase {
    const char *name;
    bool childFirst;     // the child is created before its parent
    int ownerKind;       // 0: the page, 1: the parent band itself, 2: a page of another report
    int freeFirst;       // 0: the whole project at once, 1: the parent, 2: the child
};

void PrintTo(const OrderCase &c, std::ostream *os) { *os << c.name; }

class LifetimeOrder : public Lifetime, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(LifetimeOrder, ParentAndChildAreFreedOnceInAnyOrder)
{
    const OrderCase &tc = GetParam();
    auto manager = std::make_unique<TRaveProjectManager>();
    TRavePage *page = manager->NewReport()->FirstPage();
    TRavePage *otherPage = manager->NewReport()->FirstPage();
    auto *region = CreateComponent<CRegion>(page, page);

    CText *child = nullptr;
    CBand *band = nullptr;
    auto makeChild = [&](TRaveComponent *owner) { child = CreateComponent<CText>(owner); };
    if (tc.childFirst && tc.ownerKind != 1) makeChild(tc.ownerKind == 2 ? otherPage : page);
    band = CreateComponent<CBand>(page, region);
    if (!child) {
        TRaveComponent *owner = tc.ownerKind == 1 ? static_cast<TRaveComponent *>(band)
                                : tc.ownerKind == 2 ? otherPage : page;
        makeChild(owner);
    }
    child->SetParent(band);
    const int bandId = band->Id();
    const int childId = child->Id();
    ASSERT_TRUE(HasChild(band, child));

    if (tc.freeFirst == 1) {
        delete band;
        EXPECT_EQ(gFrees.at(bandId), 1);
        EXPECT_FALSE(HasChild(region, band));
        EXPECT_FALSE(HasOwned(page, band));
        if (tc.ownerKind == 1) {
            EXPECT_EQ(gFrees.at(childId), 1);   // it owned the child
        } else {
            EXPECT_EQ(gFrees.at(childId), 0);
            EXPECT_EQ(child->Parent(), nullptr);
        }
    } else if (tc.freeFirst == 2) {
        delete child;
        EXPECT_EQ(gFrees.at(childId), 1);
        EXPECT_EQ(gFrees.at(bandId), 0);
        EXPECT_EQ(band->ChildCount(), 0);
        EXPECT_FALSE(HasOwned(band, child));
        EXPECT_FALSE(HasOwned(page, child));
        EXPECT_FALSE(HasOwned(otherPage, child));
    }
    manager.reset();
    EXPECT_EQ(FreedCount(), Made());
    EXPECT_TRUE(EachFreedOnce());
}

std::vector<OrderCase> OrderCases()
{
    static const char *const owners[] = {"Page", "Band", "OtherReport"};
    static const char *const frees[] = {"All", "ParentFirst", "ChildFirst"};
    static std::vector<std::string> names;
    std::vector<OrderCase> cases;
    names.clear();
    names.reserve(18);
    for (int childFirst = 0; childFirst < 2; ++childFirst)
        for (int owner = 0; owner < 3; ++owner)
            for (int f = 0; f < 3; ++f) {
                if (childFirst && owner == 1) continue;   // a band owns only what comes after it
                names.push_back(std::string(childFirst ? "ChildMadeFirst" : "ParentMadeFirst") +
                                "_" + owners[owner] + "_" + frees[f]);
                cases.push_back({nullptr, childFirst != 0, owner, f});
            }
    for (size_t i = 0; i < cases.size(); ++i) cases[i].name = names[i].c_str();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, LifetimeOrder, ::testing::ValuesIn(OrderCases()),
                         [](const ::testing::TestParamInfo<OrderCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(Lifetime, AComponentWithoutOwnerBelongsToItsCreator)
{
    for (bool parentFirst : {true, false}) {
        SCOPED_TRACE(parentFirst);
        gFrees.clear();
        auto manager = std::make_unique<TRaveProjectManager>();
        TRavePage *page = manager->NewReport()->FirstPage();
        auto *band = CreateComponent<CBand>(page, page);
        std::unique_ptr<CText> loose(CreateComponent<CText>(nullptr, band));
        EXPECT_EQ(loose->Owner(), nullptr);
        EXPECT_EQ(loose->Parent(), band);
        if (parentFirst) {
            manager.reset();
            EXPECT_EQ(gFrees.at(loose->Id()), 0);
            EXPECT_EQ(loose->Parent(), nullptr);
            loose.reset();
        } else {
            loose.reset();
            EXPECT_EQ(band->ChildCount(), 0);
            manager.reset();
        }
        EXPECT_EQ(FreedCount(), Made());
        EXPECT_TRUE(EachFreedOnce());
    }
}

TEST_F(Lifetime, AParentOwnedByItsChildIsFreedOnce)
{
    auto manager = std::make_unique<TRaveProjectManager>();
    TRavePage *page = manager->NewReport()->FirstPage();
    auto *outer = CreateComponent<CBand>(page, page);
    auto *inner = CreateComponent<CRegion>(outer);   // owned by the band it will hold
    outer->SetParent(inner);
    EXPECT_EQ(outer->Parent(), inner);
    EXPECT_FALSE(HasChild(page, outer));
    delete outer;
    EXPECT_EQ(FreedCount(), 2);
    EXPECT_EQ(page->ChildCount(), 0);
    EXPECT_EQ(page->ComponentCount(), 0);
    manager.reset();
    EXPECT_TRUE(EachFreedOnce());
}

TEST_F(Lifetime, AFreedNameCanBeTakenAgain)
{
    TRaveProjectManager manager;
    TRavePage *page = manager.NewReport()->FirstPage();
    auto *band = CreateComponent<CBand>(page, page);
    band->SetName("Band1");
    auto *text = CreateComponent<CText>(page, band);
    text->SetName("Text1");
    delete band;
    EXPECT_EQ(page->FindOwned("Band1"), nullptr);
    EXPECT_EQ(text->Parent(), nullptr);
    auto *again = CreateComponent<CBand>(page, page);
    EXPECT_NO_THROW(again->SetName("band1"));
    text->SetParent(again);
    EXPECT_EQ(page->FindOwned("BAND1"), again);
    EXPECT_EQ(manager.FindRaveComponent("Text1", nullptr), text);
}

TEST_F(Lifetime, RemovedReferencesAreNotNotified)
{
    auto manager = std::make_unique<TRaveProjectManager>();
    TRaveDataView *view = manager->NewDataView();
    TRaveDataView *second = manager->NewDataView();
    TRavePage *page = manager->NewReport()->FirstPage();
    auto *band = CreateComponent<CDataBand>(page, page);
    band->SetDataView(view);
    band->SetDataView(second);   // the first view stays linked: its end must not touch the band
    band->RemoveFreeNotification(second);
    band->FreeNotification(second);
    delete view;
    EXPECT_EQ(band->DataView(), second);
    delete band;
    delete second;
    manager.reset();
    EXPECT_EQ(FreedCount(), Made());
    EXPECT_TRUE(EachFreedOnce());
}
