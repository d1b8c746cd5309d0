#include "pack/RaveData.h"

#include "classlib/Errors.h"
#include "classlib/Gbk.h"
#include "pack/DisplayFormat.h"
#include "pack/RaveTemplate.h"
#include "pack/RvDataSetConnection.h"

namespace quillmark::pack {

using classlib::TField;
using classlib::TFieldType;

TRvDataSetConnection *TRaveDataView::Connection() const
{
    return TRvDataSetConnection::Find(connectionName_);
}

classlib::TDataSet *TRaveDataView::DataSet() const
{
    TRvDataSetConnection *connection = Connection();
    return connection != nullptr ? connection->DataSet() : nullptr;
}

std::vector<TRaveDataField *> TRaveDataView::Fields() const
{
    std::vector<TRaveDataField *> fields;
    for (TRaveComponent *c : Components()) {
        if (auto *f = dynamic_cast<TRaveDataField *>(c)) fields.push_back(f);
    }
    return fields;
}

TRaveDataField *TRaveDataView::FindField(std::string_view fieldName) const
{
    for (TRaveComponent *c : Components()) {
        auto *f = dynamic_cast<TRaveDataField *>(c);
        if (f != nullptr && classlib::SameText(f->FieldName(), fieldName)) return f;
    }
    return nullptr;
}

void TRaveDataView::WriteProperties(TRaveWriter &writer) const
{
    TRaveComponent::WriteProperties(writer);
    writer.Write("ConnectionName", connectionName_);
}

bool TRaveDataView::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "ConnectionName") {
        connectionName_ = value;
        return true;
    }
    return TRaveComponent::ReadProperty(name, value, reader);
}

TRaveDataView *TRaveDataField::DataView() const { return dynamic_cast<TRaveDataView *>(Owner()); }

std::string TRaveDataField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    return field.AsString();
}

void TRaveDataField::WriteProperties(TRaveWriter &writer) const
{
    TRaveComponent::WriteProperties(writer);
    writer.Write("FieldName", fieldName_);
    writer.Write("FullName", fullName_);
}

bool TRaveDataField::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "FieldName") fieldName_ = value;
    else if (name == "FullName") fullName_ = value;
    else return TRaveComponent::ReadProperty(name, value, reader);
    return true;
}

void TRaveFormattedField::WriteProperties(TRaveWriter &writer) const
{
    TRaveDataField::WriteProperties(writer);
    writer.Write("DisplayFormat", displayFormat_);
}

bool TRaveFormattedField::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "DisplayFormat") {
        displayFormat_ = value;
        return true;
    }
    return TRaveDataField::ReadProperty(name, value, reader);
}

// Formatted fields fall back to the value's own text when it does not convert to their kind.
std::string TRaveDateTimeField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    if (DisplayFormat().empty()) return field.AsString();
    try {
        return FormatDateTime(DisplayFormat(), field.AsDateTime());
    } catch (const classlib::EClassLibError &) {
        return field.AsString();
    }
}

std::string TRaveIntegerField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    if (DisplayFormat().empty()) return field.AsString();
    try {
        return FormatFloat(DisplayFormat(), static_cast<double>(field.AsInteger()));
    } catch (const classlib::EClassLibError &) {
        try {
            return FormatFloat(DisplayFormat(), field.AsFloat());
        } catch (const classlib::EClassLibError &) {
            return field.AsString();
        }
    }
}

std::string TRaveFloatField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    if (DisplayFormat().empty()) return field.AsString();
    try {
        if (field.DataType() == TFieldType::ftCurrency)
            return FormatCurrency(DisplayFormat(), field.AsCurrency());
        return FormatFloat(DisplayFormat(), field.AsFloat());
    } catch (const classlib::EClassLibError &) {
        return field.AsString();
    }
}

std::string TRaveBCDField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    try {
        if (DisplayFormat().empty()) return classlib::CurrencyToText(field.AsCurrency());
        return FormatCurrency(DisplayFormat(), field.AsCurrency());
    } catch (const classlib::EClassLibError &) {
        return field.AsString();
    }
}

} // namespace quillmark::pack
