#pragma once
// Data-field expressions of data texts, data memos, calculated texts and bar codes.
//
// Items joined by "+": Param.<name> (a project parameter), Report.CurrentPage,
// Report.TotalPages, a quoted literal ('text', two apostrophes for one), or a name: a field of
// the component's data view by FieldName (ASCII case ignored), else a field of the data set
// behind the data view's connection, else an empty text. Without a data view the data set of
// the only named connection is used. Names may hold blanks and apostrophes; blanks around an
// item are not part of it. The items are shown one after another as one text.
// Parse once per run (the constructor), evaluate per record.
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::classlib {
class TDataSet;
class TField;
}

namespace quillmark::pack {

class TRvProject;
class TRaveDataView;
class TRaveDataField;

enum class TRaveExprItemKind { Param, CurrentPage, TotalPages, Literal, Name };

struct TRaveExprItem {
    TRaveExprItemKind kind;
    std::string text;   // parameter name, literal text or field name (GBK)
    bool operator==(const TRaveExprItem &) const = default;
};

// What an evaluation reads.
struct TRaveEvalContext {
    const TRvProject *project = nullptr;           // parameters
    const TRaveDataView *dataView = nullptr;       // fields; its connection's data set
    classlib::TDataSet *dataSet = nullptr;         // overrides the data view's data set
    int currentPage = 0;
    int totalPages = 0;
};

class TRaveExpression {
public:
    TRaveExpression() = default;
    explicit TRaveExpression(std::string_view text);

    const std::string &Source() const { return source_; }
    const std::vector<TRaveExprItem> &Items() const { return items_; }
    bool Empty() const { return items_.empty(); }
    bool UsesTotalPages() const;
    bool UsesCurrentPage() const;
    bool UsesData() const;   // holds a field name

    std::string Evaluate(const TRaveEvalContext &context) const;

    // The data set field a name item reads, and the data view field that formats it
    // (either may be nullptr). Used by calculated texts.
    struct TFieldRef {
        const TRaveDataField *viewField = nullptr;
        classlib::TField *dataField = nullptr;
    };
    static TFieldRef ResolveField(std::string_view name, const TRaveEvalContext &context);
    // The data set an evaluation reads: context.dataSet, else the data view's, else the data
    // set of the only named connection; nullptr when none.
    static classlib::TDataSet *ContextDataSet(const TRaveEvalContext &context);

private:
    std::string source_;
    std::vector<TRaveExprItem> items_;
};

// Parses and evaluates in one step (for a single use; loops should keep a TRaveExpression).
std::string EvaluateExpression(std::string_view text, const TRaveEvalContext &context);

} // namespace quillmark::pack
