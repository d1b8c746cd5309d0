/*
 * Splits an expression once into a list of typed items and then joins their texts for each
 * evaluation. The constructor scans the GBK text item by item, keeping quoted text as literals and
 * classifying the rest as parameter, page number or name. Evaluation changes nothing in the parsed
 * object, so one parse can serve many records with different contexts. A name is resolved to a
 * data set field and, when the view has one, a view field that formats it. Whatever cannot be
 * resolved or read adds no text.
 */
#include "pack/RaveExpression.h"

#include "classlib/DataSet.h"
#include "classlib/Errors.h"
#include "classlib/Gbk.h"
#include "pack/RaveData.h"
#include "pack/RvDataSetConnection.h"
#include "pack/RvProject.h"

namespace quillmark::pack {

using classlib::SameText;
using classlib::Trim;

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

TRaveExprItem Classify(std::string_view item)
{
    // The prefix matches in any case, but the name after its 6 characters keeps its spelling:
    // "param.Title" gives the parameter "Title".
    if (StartsWithNoCase(item, "Param."))
        return {TRaveExprItemKind::Param, std::string(item.substr(6))};
    if (SameText(item, "Report.CurrentPage")) return {TRaveExprItemKind::CurrentPage, {}};
    if (SameText(item, "Report.TotalPages")) return {TRaveExprItemKind::TotalPages, {}};
    return {TRaveExprItemKind::Name, std::string(item)};
}

// The cast matters where char is signed: GBK bytes from 0x80 up would be negative and count as
// blanks.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

} // namespace

TRaveExpression::TRaveExpression(std::string_view text) : source_(text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && IsBlank(text[i])) ++i;
        if (i >= n) break;
        if (text[i] == '\'') {
            // A quoted literal: '' stands for one apostrophe; "+" inside belongs to it.
            std::string literal;
            ++i;
            while (i < n) {
                if (text[i] == '\'') {
                    // Must be tested before the quote is taken as the closing one: 'it''s' gives
                    // it's. A literal with no closing quote runs to the end of the text.
                    if (i + 1 < n && text[i + 1] == '\'') {
                        literal.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                size_t len = classlib::CharLength(text, i);
                // Copies a whole character at a time, so a double-byte one is never split.
                literal.append(text.substr(i, len));
                i += len;
            }
            // Text after the closing apostrophe up to the next "+" belongs to the literal.
            size_t start = i;
            while (i < n && text[i] != '+') i += classlib::CharLength(text, i);
            // For example, 'No.' 5 + X gives the literal "No.5": blanks inside the quotes stay,
            // those around the tail go.
            literal += Trim(text.substr(start, i - start));
            if (!literal.empty()) items_.push_back({TRaveExprItemKind::Literal, std::move(literal)});
        } else {
            // An apostrophe past the first character is ordinary here, so O'Neil is one name; only
            // "+" ends the item.
            size_t start = i;
            while (i < n && text[i] != '+') i += classlib::CharLength(text, i);
            std::string item = Trim(text.substr(start, i - start));
            // Empty items are dropped, so A++B gives two items.
            if (!item.empty()) items_.push_back(Classify(item));
        }
        if (i < n && text[i] == '+') ++i;
    }
}

bool TRaveExpression::UsesTotalPages() const
{
    for (const auto &item : items_)
        if (item.kind == TRaveExprItemKind::TotalPages) return true;
    return false;
}

bool TRaveExpression::UsesCurrentPage() const
{
    for (const auto &item : items_)
        if (item.kind == TRaveExprItemKind::CurrentPage) return true;
    return false;
}

bool TRaveExpression::UsesData() const
{
    // Goes by item kind alone: a name that matches no field still counts.
    for (const auto &item : items_)
        if (item.kind == TRaveExprItemKind::Name) return true;
    return false;
}

classlib::TDataSet *TRaveExpression::ContextDataSet(const TRaveEvalContext &context)
{
    if (context.dataSet != nullptr) return context.dataSet;
    // A view whose connection is not found gives nullptr here; the single connection is tried only
    // when there is no view at all.
    if (context.dataView != nullptr) return context.dataView->DataSet();
    TRvDataSetConnection *single = TRvDataSetConnection::Single();
    return single != nullptr ? single->DataSet() : nullptr;
}

TRaveExpression::TFieldRef TRaveExpression::ResolveField(std::string_view name,
                                                         const TRaveEvalContext &context)
{
    TFieldRef ref;
    if (context.dataView != nullptr) ref.viewField = context.dataView->FindField(name);
    classlib::TDataSet *dataSet = ContextDataSet(context);
    if (dataSet != nullptr) {
        try {
            // The view matches names without regard to case, so its stored spelling is the one
            // passed to the data set.
            std::string fieldName = ref.viewField != nullptr ? ref.viewField->FieldName() : std::string(name);
            ref.dataField = dataSet->FindField(fieldName);
        } catch (const classlib::EClassLibError &) {
            // A failed lookup is treated like an unknown field; viewField may still be set, so
            // callers have to test dataField.
            ref.dataField = nullptr;
        }
    }
    return ref;
}

std::string TRaveExpression::Evaluate(const TRaveEvalContext &context) const
{
    std::string out;
    for (const auto &item : items_) {
        switch (item.kind) {
        case TRaveExprItemKind::Param:
            // Without a project a parameter adds nothing, and the other items are still shown.
            if (context.project != nullptr) out += context.project->GetParam(item.text);
            break;
        case TRaveExprItemKind::CurrentPage:
            out += std::to_string(context.currentPage);
            break;
        case TRaveExprItemKind::TotalPages:
            out += std::to_string(context.totalPages);
            break;
        case TRaveExprItemKind::Literal:
            out += item.text;
            break;
        case TRaveExprItemKind::Name: {
            TFieldRef ref = ResolveField(item.text, context);
            if (ref.dataField == nullptr) break;
            try {
                // The text is appended only after formatting succeeds, so an error leaves no
                // partial value and keeps what earlier items added.
                if (ref.viewField != nullptr) out += ref.viewField->FormatValue(*ref.dataField);
                else if (!ref.dataField->IsNull()) out += ref.dataField->AsString();
            } catch (const classlib::EClassLibError &) {
                // A record that cannot be read shows nothing.
            }
            break;
        }
        }
    }
    return out;
}

std::string EvaluateExpression(std::string_view text, const TRaveEvalContext &context)
{
    return TRaveExpression(text).Evaluate(context);
}

} // namespace quillmark::pack
