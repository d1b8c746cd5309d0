/*
 * Turns data set values into report text and ties a view to its live data set. A view keeps only a
 * connection name and asks the connection registry for it on each call, while its fields are
 * picked out of its owned components by class. Formatting goes through a virtual call that
 * receives the data set's field: null ends it first, then a class tries its conversion and display
 * format, and the value's own text is the last resort. Property reading and writing chain to the
 * base class, so each level handles just its own names.
 */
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
    // Nothing is cached, so a changed connection name takes effect on the next call.
    TRvDataSetConnection *connection = Connection();
    return connection != nullptr ? connection->DataSet() : nullptr;
}

std::vector<TRaveDataField *> TRaveDataView::Fields() const
{
    std::vector<TRaveDataField *> fields;
    for (TRaveComponent *c : Components()) {
        // A view may own components that are not fields; the cast leaves them out.
        if (auto *f = dynamic_cast<TRaveDataField *>(c)) fields.push_back(f);
    }
    return fields;
}

TRaveDataField *TRaveDataView::FindField(std::string_view fieldName) const
{
    for (TRaveComponent *c : Components()) {
        auto *f = dynamic_cast<TRaveDataField *>(c);
        // If two fields share a FieldName, the one created first wins.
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

void TRaveDataField::AppendValue(const TField &field, std::string &out) const
{
    // Appends straight to `out` without building a temporary string. A subclass that changes
    // FormatValue must override this too, as TRaveFormattedField does, or the two would give
    // different texts.
    if (!field.IsNull()) field.AppendString(out);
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
    if (auto value = field.TryAsDateTime()) {
        try {
            // A value can convert and still be rejected while it is formatted; the catch lets it
            // reach the plain text below.
            return FormatDateTime(DisplayFormat(), *value);
        } catch (const classlib::EClassLibError &) {
            // not a date the class library knows
        }
    }
    return field.AsString();
}

std::string TRaveIntegerField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    if (DisplayFormat().empty()) return field.AsString();
    if (auto value = field.TryAsInteger()) return FormatFloat(DisplayFormat(), static_cast<double>(*value));
    // Second attempt for values that do not convert to an integer, so they still get the display
    // format instead of their plain text.
    if (auto value = field.TryAsFloat()) return FormatFloat(DisplayFormat(), *value);
    return field.AsString();
}

std::string TRaveFloatField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    if (DisplayFormat().empty()) return field.AsString();
    // Currency fields stay in the currency type and skip the float attempt: if that conversion
    // fails, the plain text is shown.
    if (field.DataType() == TFieldType::ftCurrency) {
        if (auto value = field.TryAsCurrency()) return FormatCurrency(DisplayFormat(), *value);
    } else if (auto value = field.TryAsFloat()) {
        return FormatFloat(DisplayFormat(), *value);
    }
    return field.AsString();
}

std::string TRaveBCDField::FormatValue(const TField &field) const
{
    if (field.IsNull()) return {};
    // Conversion comes before the format test here, so an empty format yields CurrencyToText and
    // not the field's own text, which is left for values that do not convert.
    if (auto value = field.TryAsCurrency())
        return DisplayFormat().empty() ? classlib::CurrencyToText(*value) : FormatCurrency(DisplayFormat(), *value);
    return field.AsString();
}

} // namespace quillmark::pack
