// A host as small as it gets: built against an installed Quillmark, it calls one export and
// uses the host-side types.
#include <QApplication>
#include <cstdio>
#include <quillmark/Quillmark.h>
#include <classlib/Gbk.h>
#include <classlib/MemDataSet.h>
#include <classlib/Strings.h>

using namespace quillmark;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    classlib::TStringList params{"Title=" + classlib::fromUtf8("月报")};
    classlib::TMemDataSet data;
    data.AddField("Name", classlib::TFieldType::ftString);
    data.Open();

    std::string message = "untouched";
    bool ok = report::CheckPrinter("/nonexistent/setup.xml", message);
    std::printf("%s %s %s\n", ok ? "true" : "false", classlib::toUtf8(message).c_str(),
                classlib::toUtf8(params.Values("title")).c_str());
    return 0;
}
