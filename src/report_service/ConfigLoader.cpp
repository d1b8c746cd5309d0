// The configuration loader: reads the report configuration's root, opens the template project
// and builds the report (list, positioned, account) or finds the template's own one.
#include "classlib/Gbk.h"
#include "classlib/XmlDocument.h"
#include "pack/NdrWriter.h"
#include "pack/RaveData.h"
#include "pack/RaveErrors.h"
#include "pack/RaveProjectManager.h"
#include "pack/RvProject.h"
#include "report_service/RvReportUtil.h"
#include "report_service/RvrptGlobal.h"

namespace quillmark::report {

namespace {

// Releases the parsed configuration on every way out of the loader.
struct DocumentCloser {
    classlib::TXmlDocument &document;
    ~DocumentCloser() { document.Close(); }
};

} // namespace

bool TRvReport::LoadConfig(std::string &ErrorMsg)
{
    RequireParts();
    DocumentCloser closer{*XMLDocument};
    // Missing attributes read as empty text: the document's attribute reader never gives null.
    XMLDocument->LoadFromFile(ConfigFile);

    ErrorMsg = "读取配置文件错误：配置文件为空或格式不对！";
    classlib::TXmlNode *root = XMLDocument->DocumentElement();
    if (!root)
        return false;

    if (root->HasAttribute("Title")) {
        const std::string title = classlib::Trim(root->Attribute("Title"));
        Project->SetParam("ReportTitle", title);
        NDRWriter->Title = title;
        ReportTitle = title;
    }

    ErrorMsg = "读取配置文件错误：没有定义报表类型(Type)！";
    if (!root->HasAttribute("Type"))
        return false;
    const std::string type = classlib::Trim(root->Attribute("Type"));

    if (IsSameText(type, "RvModel")) {
        ErrorMsg = "读取配置文件错误：没有设置报表名称(Name)！";
        if (!root->HasAttribute("Name"))
            return false;
        ReportName = classlib::Trim(root->Attribute("Name"));
        Project->Open();
        if (root->HasAttribute("DataView")) {
            const std::string viewName = classlib::Trim(root->Attribute("DataView"));
            pack::TRaveComponent *component =
                Project->ProjectManager().FindRaveComponent(viewName, nullptr);
            if (component) {
                auto *view = dynamic_cast<pack::TRaveDataView *>(component);
                if (!view)
                    throw pack::ERaveClassError("\"" + viewName + "\" is not a data view");
                view->SetConnectionName(ConnectionName);
            }
        }
    } else if (IsSameText(type, "RvCustom")) {
        Project->Open();
        if (!BuildCustomReport(root, ErrorMsg))
            return false;
    } else if (IsSameText(type, "RvPosition")) {
        Project->Open();
        if (!BuildPositionReport(root, ErrorMsg))
            return false;
    } else if (IsSameText(type, "RvAccount")) {
        Project->Open();
        if (!BuildAccountReport(root, ErrorMsg))
            return false;
    } else {
        ErrorMsg = "读取配置文件错误：报表类型定义错误(Type)！";
        return false;
    }

    ErrorMsg.clear();
    return true;
}

} // namespace quillmark::report
