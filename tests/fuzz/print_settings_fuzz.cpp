// Print settings and their .ini. The input is the settings file, optionally followed by a NUL
// byte and the sibling .ini (XML holds no NUL, so the split is unambiguous). Checks: loading
// always succeeds; the .ini reads consistently; a save that fails says why and leaves the file
// byte for byte as it was; a saved file loads again with the values the save wrote; the
// settings, applied to a report that only generates, give a result or a message.
#include "FuzzSupport.h"

#include <cmath>

#include "FuzzReport.h"
#include "classlib/Errors.h"
#include "classlib/IniFile.h"
#include "classlib/XmlDocument.h"
#include "output/RvFormSetup.h"

using namespace quillmark;
using quillmark::fuzz::Check;

namespace {

constexpr const char *Target = "print-settings";

// A small list report that every settings input prints; its file name is the settings key.
// The literal is GBK, as every narrow literal.
constexpr const char *ListConfig =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\n"
    "<Report Type=\"RvCustom\" Title=\"清单\">\n"
    "  <Band Type=\"DataTitle\"><Row Type=\"RvTitleDetail\" Height=\"7\"/></Band>\n"
    "  <Band Type=\"DataView\" Height=\"6\">\n"
    "    <DataField Field=\"NO\" Title=\"编号\" Visible=\"1\" Length=\"30\" Type=\"RvString\"/>\n"
    "    <DataField Field=\"QTY\" Title=\"数量\" Visible=\"1\" Length=\"20\" Type=\"RvInt\"/>\n"
    "  </Band>\n"
    "  <Band Type=\"Total\"><c Type=\"RvText\">合计</c><c BeginIndex=\"2\" Type=\"RvTotal\"/></Band>\n"
    "  <Band Type=\"Footer\" Lx=\"1\"><Row Height=\"6\"><c Type=\"RvText\">页脚</c></Row></Band>\n"
    "</Report>\n";

bool SameNumber(double a, double b)
{
    return a == b || std::fabs(a - b) <= 1e-13 * std::fmax(std::fabs(a), std::fabs(b));
}

void CheckIni(const std::string &iniFile)
{
    const classlib::TIniFile ini(iniFile);
    int keys = 0;
    for (const std::string &section : ini.ReadSections()) {
        Check(ini.SectionExists(section), Target, ".ini lists a section it then lacks: " + section);
        for (const std::string &key : ini.ReadSection(section)) {
            Check(ini.ValueExists(section, key), Target, ".ini lists a key it then lacks: " + key);
            ini.ReadString(section, key, "");
            ini.ReadInteger(section, key, 0);
            if (++keys > 1000)
                return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Setup();
    const std::string_view input = fuzz::AsText(data, size);
    const std::string dir = fuzz::ScratchDir();
    const std::string setupFile = dir + "PrintSet.xml";
    const std::string iniFile = dir + "PrintSet.ini";
    const std::string configFile = dir + "sales-list.xml";
    static const bool configWritten = (fuzz::WriteBytes(configFile, ListConfig), true);
    (void)configWritten;

    const size_t split = input.find('\0');
    fuzz::WriteBytes(setupFile, input.substr(0, split));
    if (split == std::string_view::npos)
        fuzz::RemoveFile(iniFile);
    else
        fuzz::WriteBytes(iniFile, input.substr(split + 1));

    output::TPrintConfig loaded;
    loaded.StorePosition = true;
    Check(output::LoadPrintConfig(setupFile, configFile, loaded), Target, "LoadPrintConfig gave false");
    Check(loaded.Valid, Target, "LoadPrintConfig left the record invalid");
    if (split != std::string_view::npos)
        CheckIni(iniFile);

    // The dialog's save of what was loaded, the confirmation box shown and checked.
    output::TPrintConfig saved = loaded;
    output::TSetupDialogValues dialog;
    dialog.ConfirmVisible = true;
    dialog.ConfirmChecked = true;
    dialog.KeepSort = true;
    const std::string before = fuzz::ReadBytes(setupFile);
    std::string msg;
    bool ok = false;
    try {
        ok = output::WritePrintConfig(setupFile, configFile, saved, dialog, msg);
        Check(ok || !msg.empty(), Target, "WritePrintConfig failed without a message");
    } catch (const classlib::EXmlError &e) {
        // The dialog reports these as its failure; the file must still be whole.
        Check(*e.what() != '\0', Target, "WritePrintConfig raised without a message");
        ok = false;
    }
    if (!ok) {
        Check(fuzz::ReadBytes(setupFile) == before, Target, "a failed save changed the file (" + msg + ")");
    } else {
        try {
            classlib::TXmlDocument doc(setupFile);
        } catch (const classlib::EXmlError &e) {
            fuzz::Fail(Target, std::string("a saved settings file does not load: ") + e.what());
        }
        output::TPrintConfig again;
        again.StorePosition = true;
        output::LoadPrintConfig(setupFile, configFile, again);
        Check(again.DriverName == saved.DriverName && again.Paper == saved.Paper &&
                  again.Bins == saved.Bins,
              Target, "the saved printer, paper or source reads back otherwise");
        Check(again.ScaleType == saved.ScaleType && again.Scale == saved.Scale &&
                  again.Orient == saved.Orient,
              Target, "the saved scale or orientation reads back otherwise");
        Check(SameNumber(again.OffSetX, saved.OffSetX) && SameNumber(again.OffSetY, saved.OffSetY),
              Target, "the saved offsets read back otherwise");
    }

    msg.clear();
    ok = fuzz::GenerateReport(configFile, loaded, msg);
    Check(ok || !msg.empty(), Target, "the report request failed without a message");
    return 0;
}
