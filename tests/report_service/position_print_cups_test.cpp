// The shipping-label example printed through PrintReport on the private print server: the page
// has the label's size, the texts and parameters are in the PDF, the picture is drawn, and every
// bar code but POSTNET decodes from the rendered page to the value its parameter gave.
#include "quillmark/Quillmark.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>

#include "TestEnv.h"
#include "../printing/support/CupsTestUtil.h"
#include "classlib/Gbk.h"
#include "classlib/Strings.h"
#include "report_service/RvrptGlobal.h"

using namespace quillmark;
using classlib::TStringList;
using quillmark::test::RunCommand;
using quillmark::test::ScratchDir;
using quillmark::test::SourcePath;
namespace fs = std::filesystem;
namespace cups = quillmark::test::cups;

namespace {

// The example's files copied into a scratch folder, as a host would ship them.
struct LabelExample {
    // dir has to come first: the paths below are built from it, and members are initialised in the
    // order of their declaration.
    std::string dir = ScratchDir("position_print");
    std::string templ = dir + "/position-template.xml";
    std::string config = dir + "/shipping-label.xml";
    std::string setup = dir + "/PrintSet.xml";
    std::string logo = dir + "/logo.png";

    LabelExample()
    {
        // PrintSet.ini has no path member but is copied next to PrintSet.xml. Without
        // overwrite_existing, copy_file fails on a file that is already there.
        for (const char *name : {"position-template.xml", "shipping-label.xml", "PrintSet.xml",
                                 "PrintSet.ini", "logo.png"})
            fs::copy_file(SourcePath(std::string("examples/position/") + name), dir + "/" + name,
                          fs::copy_options::overwrite_existing);
    }
};

} // namespace

TEST(PositionPrint, ShippingLabelPrintsWithItsSizeTextsPictureAndBarCodes)
{
    LabelExample ex;
    // upc and ean are given without a check digit: 11 and 12 digits go in, and the codes decoded
    // below end in an added 2 and 1.
    TStringList params{"order=QM-2026-0042",
                       "sender=Quillmark Works, 1 Harbour Road",
                       "receiver=张三",
                       "address=88 Garden Street, Hangzhou",
                       "ref=REF4711",
                       "tracking=12345670",
                       "upc=03600029145",
                       "ean=400638133393",
                       "zip=123456789"};
    TStringList pictures{"Logo=" + ex.logo};
    // Listed before printing, so that WaitForNewJobPdf can tell the new job's PDF from those
    // already there.
    const auto before = cups::JobPdfs("Office");

    // PrintReport leaves msg alone when it succeeds; finding this word again afterwards shows
    // that.
    std::string msg = "untouched";
    ASSERT_TRUE(report::PrintReport(ex.templ, ex.config, ex.setup, false, false, 0, nullptr, &params,
                                    msg, &pictures))
        << classlib::toUtf8(msg);
    EXPECT_EQ(msg, "untouched");
    const std::string pdf = cups::WaitForNewJobPdf("Office", before);
    ASSERT_FALSE(pdf.empty()) << "no job arrived";

    // One page of 100 x 150 mm.
    const std::string info = RunCommand("pdfinfo '" + pdf + "'").output;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")))
        << info;
    // pdfinfo gives points, 72 to the inch: 100 mm is 283.5 and 150 mm is 425.2, with one point of
    // tolerance.
    EXPECT_NEAR(std::stod(m[1]), 100 / 25.4 * 72, 1.0) << info;
    EXPECT_NEAR(std::stod(m[2]), 150 / 25.4 * 72, 1.0) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+1\\n"))) << info;

    // A label and its parameter have to come out as one run of text, as in "Order
    // No.:QM-2026-0042". The ZIP value is checked here, as its bar code is not among the decoded
    // ones.
    const std::string text = RunCommand("pdftotext -raw '" + pdf + "' -").output;
    for (const std::string &want :
         {std::string("SHIPPING LABEL"), classlib::toUtf8("发货标签"), std::string("Order No.:QM-2026-0042"),
          std::string("FROM"), std::string("Quillmark Works"), classlib::toUtf8("张三/88 Garden"),
          classlib::toUtf8("小心轻放"), std::string("Quillmark Logistics"),
          std::string("Tracking:12345670/ ZIP:123456789")})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;

    // The logo is the page's one picture.
    const std::string images = RunCommand("pdfimages -list '" + pdf + "'").output;
    // pdfimages lists a drawn picture with the type "image", a word its heading does not contain.
    EXPECT_NE(images.find("image"), std::string::npos) << images;

    // pdftoppm adds .png to this name itself, so zbarimg is given the name with the ending.
    const std::string png = ex.dir + "/label";
    ASSERT_EQ(RunCommand("pdftoppm -r 300 -png -singlefile '" + pdf + "' '" + png + "'").exitCode, 0);
    // zbarimg reports a UPC-A code as EAN-13 unless upca is switched on.
    const std::string codes =
        RunCommand("zbarimg -q -Supca.enable=1 -Si25.enable=1 '" + png + ".png'").output;
    for (const char *want : {"CODE-128:QM-2026-0042", "CODE-39:REF4711", "I2/5:12345670",
                             "UPC-A:036000291452", "EAN-13:4006381333931"})
        EXPECT_NE(codes.find(want), std::string::npos) << want << "\n" << codes;
}
