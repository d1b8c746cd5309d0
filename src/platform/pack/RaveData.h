#pragma once
// Data views and their typed fields.
#include <string>
#include <string_view>
#include <vector>

#include "classlib/DataSet.h"
#include "pack/RaveComponent.h"

namespace quillmark::pack {

class TRvDataSetConnection;
class TRaveDataField;

// A data view reads the records of the data set behind the connection named ConnectionName,
// resolved by name when a report runs. It owns its fields (which also have it as parent).
class TRaveDataView : public TRaveComponent {
public:
    explicit TRaveDataView(TRaveComponent *owner) : TRaveComponent(owner) {}
    const char *ClassName() const override { return "TRaveDataView"; }

    const std::string &ConnectionName() const { return connectionName_; }
    void SetConnectionName(const std::string &v) { connectionName_ = v; }
    // The live connection of that name, or nullptr; its data set, or nullptr.
    TRvDataSetConnection *Connection() const;
    classlib::TDataSet *DataSet() const;

    // Fields owned by this view, in creation order.
    std::vector<TRaveDataField *> Fields() const;
    // A field by FieldName (ASCII case ignored); nullptr when none.
    TRaveDataField *FindField(std::string_view fieldName) const;

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    std::string connectionName_;
};

// A field of a data view: names a field of the data set (FieldName).
class TRaveDataField : public TRaveComponent {
public:
    explicit TRaveDataField(TRaveComponent *owner) : TRaveComponent(owner) {}
    const char *ClassName() const override { return "TRaveDataField"; }

    const std::string &FieldName() const { return fieldName_; }
    void SetFieldName(const std::string &v) { fieldName_ = v; }
    const std::string &FullName() const { return fullName_; }
    void SetFullName(const std::string &v) { fullName_ = v; }
    TRaveDataView *DataView() const;   // the owner when it is a data view

    // The text shown for the data set's field value: null gives an empty text; otherwise the
    // class's display rule (string fields: the value's default text).
    virtual std::string FormatValue(const classlib::TField &field) const;
    // FormatValue's text appended to `out`.
    virtual void AppendValue(const classlib::TField &field, std::string &out) const;

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    std::string fieldName_;
    std::string fullName_;
};

class TRaveStringField : public TRaveDataField {
public:
    explicit TRaveStringField(TRaveComponent *owner) : TRaveDataField(owner) {}
    const char *ClassName() const override { return "TRaveStringField"; }
};

// A field shown through a display format; an empty format gives the value's default text.
class TRaveFormattedField : public TRaveDataField {
public:
    explicit TRaveFormattedField(TRaveComponent *owner) : TRaveDataField(owner) {}
    const char *ClassName() const override { return "TRaveFormattedField"; }
    const std::string &DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const std::string &v) { displayFormat_ = v; }
    void AppendValue(const classlib::TField &field, std::string &out) const override { out += FormatValue(field); }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

private:
    std::string displayFormat_;
};

// Values that do not convert to the field's kind are shown as their default text.
class TRaveDateTimeField : public TRaveFormattedField {
public:
    explicit TRaveDateTimeField(TRaveComponent *owner) : TRaveFormattedField(owner) {}
    const char *ClassName() const override { return "TRaveDateTimeField"; }
    std::string FormatValue(const classlib::TField &field) const override;
};

class TRaveIntegerField : public TRaveFormattedField {
public:
    explicit TRaveIntegerField(TRaveComponent *owner) : TRaveFormattedField(owner) {}
    const char *ClassName() const override { return "TRaveIntegerField"; }
    std::string FormatValue(const classlib::TField &field) const override;
};

class TRaveFloatField : public TRaveFormattedField {
public:
    explicit TRaveFloatField(TRaveComponent *owner) : TRaveFormattedField(owner) {}
    const char *ClassName() const override { return "TRaveFloatField"; }
    std::string FormatValue(const classlib::TField &field) const override;
};

// Currency / BCD: decimal digits are kept exactly (TCurrency).
class TRaveBCDField : public TRaveFormattedField {
public:
    explicit TRaveBCDField(TRaveComponent *owner) : TRaveFormattedField(owner) {}
    const char *ClassName() const override { return "TRaveBCDField"; }
    std::string FormatValue(const classlib::TField &field) const override;
};

} // namespace quillmark::pack
