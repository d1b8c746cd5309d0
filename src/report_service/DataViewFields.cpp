// The data view of a built report on the connection "Xfukkm5591", with one typed field per
// printed column.
#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// The field object of a column's Type, or nullptr for a type the data view does not know.
pack::TRaveDataField *NewTypedField(pack::TRaveDataView *view, const std::string &type)
{
    if (classlib::SameText(type, "RvString"))
        return pack::CreateComponent<pack::TRaveStringField>(view, view);
    if (classlib::SameText(type, "RvDate"))
        return pack::CreateComponent<pack::TRaveDateTimeField>(view, view);
    if (classlib::SameText(type, "RvInt"))
        return pack::CreateComponent<pack::TRaveIntegerField>(view, view);
    if (classlib::SameText(type, "RvFloat"))
        return pack::CreateComponent<pack::TRaveFloatField>(view, view);
    if (classlib::SameText(type, "RvCurrency"))
        return pack::CreateComponent<pack::TRaveBCDField>(view, view);
    return nullptr;
}

} // namespace

void TRvReport::BuildDataViewFields(TXmlNode *DataViewBand)
{
    DataView = Project->ProjectManager().NewDataObject<pack::TRaveDataView>();
    DataView->SetConnectionName(ConnectionName);
    const int children = DataViewBand != nullptr ? DataViewBand->ElementCount() : 0;
    for (size_t i = 0; i < ColWidths.size() && static_cast<int>(i) < children; ++i) {
        if (ColWidths[i] == 0)
            continue;
        TXmlNode *column = DataViewBand->Element(static_cast<int>(i));
        const std::string field = column->Attribute("Field");
        const std::string format = column->Attribute("Format");
        pack::TRaveDataField *object = NewTypedField(DataView, column->Attribute("Type"));
        if (object == nullptr)
            continue;
        // A Field that is no identifier makes the name, and so the build, fail.
        object->SetName(ConnectionName + NextNameSuffix() + field);
        object->SetFieldName(field);
        object->SetFullName(field);
        if (auto *formatted = pack::As<pack::TRaveFormattedField>(object))
            formatted->SetDisplayFormat(format);
        layout::Announce(object);
    }
}

} // namespace quillmark::report
