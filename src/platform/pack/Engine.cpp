/*
 * Lays a report out on numbered pages and sends positioned texts, lines, pictures and bar codes to
 * a writer. Generator::Run compiles the pages, regions and bands once, then builds each physical
 * page from the page's own components and whatever its regions still have to print. For each band,
 * NextContent picks it, Measure wraps its memos and sets its height, Emit draws it and Consume
 * adds up the record and moves the data set on. That order must hold, because texts come from the
 * data set's current record. RegionState carries a region's progress from one page to the next.
 */
#include "pack/Engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

#include "classlib/DataSet.h"
#include "classlib/Gbk.h"
#include "pack/BarCode.h"
#include "pack/FontManager.h"
#include "pack/NdrWriter.h"
#include "pack/RaveBarCodes.h"
#include "pack/RaveData.h"
#include "pack/RaveExpression.h"
#include "pack/RaveFont.h"
#include "pack/RaveReport.h"
#include "pack/RaveShapes.h"
#include "pack/RaveText.h"
#include "pack/RvProject.h"
#include "printing/PrinterDevice.h"

namespace quillmark::pack {

// ----- paper -----

namespace {
TEnginePaperSource &PaperSource()
{
    static TEnginePaperSource source;
    return source;
}
} // namespace

// An empty source brings back the lookup of the printer's paper. Run reads the paper once at its
// start, so a change made during a run does not affect that run.
void SetEnginePaperSource(TEnginePaperSource source)
{
    PaperSource() = std::move(source);
}

TEnginePaper EnginePaper()
{
    if (PaperSource())
        return PaperSource()();
    TEnginePaper paper;
    try {
        auto &device = printing::PrinterDevice();
        printing::TPaperInfo info = device.CurrentPaper();
        // Both measures must be positive, or the default sheet stays as a whole instead of being
        // half replaced. 254 units make an inch: 2100 by 2970 becomes about 8.27 by 11.69.
        if (info.Width > 0 && info.Length > 0) {
            paper.Width = info.Width / 254.0;
            paper.Height = info.Length / 254.0;
        }
        // The flag is only passed on here; width and height are not swapped for it. Run does the
        // swapping, after the writer's and the page's own orientation have been considered.
        paper.Landscape = device.Landscape();
    } catch (const std::exception &) {
        // No print server: a letter sheet.
    }
    return paper;
}

// ----- wrapping -----

namespace {

// Character widths of one font, in inches; texts are measured as the sum of their characters
// (the renderers draw without kerning).
class CharWidths {
public:
    explicit CharWidths(const TRaveFont &font) : font_(font) {}
    // Measures the character of one or two bytes at `i`, asking the font manager once per distinct
    // character. A two-byte character is keyed by both bytes, so B0 A1 becomes 0xB0A1, while a
    // single byte stays below 0x100 and cannot share its entry.
    double Width(std::string_view text, size_t i, size_t length)
    {
        uint32_t key = static_cast<unsigned char>(text[i]);
        if (length == 2)
            key = (key << 8) | static_cast<unsigned char>(text[i + 1]);
        auto it = cache_.find(key);
        if (it != cache_.end())
            return it->second;
        double w = TRPFontManager::Instance().TextWidth(font_.Name(), font_.Size(), font_.Style(),
                                                        text.substr(i, length)) / 136.0;
        cache_.emplace(key, w);
        return w;
    }

private:
    // The cache key holds the character but not the font, so one object serves exactly one font.
    // Holding the font by value also frees the object from the lifetime of the one passed in.
    TRaveFont font_;
    std::unordered_map<uint32_t, double> cache_;
};

// Adds a line without its trailing blanks, in the room of a line no longer used when `spare`
// has one (a memo's lines are made anew for every record).
void AddLine(std::vector<std::string> &lines, std::vector<std::string> *spare, std::string_view s)
{
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ')
        --e;
    s = s.substr(0, e);
    // Moving a spare string in and assigning over it reuses its memory. `s` must therefore not
    // point into the spare strings themselves.
    if (spare && !spare->empty()) {
        lines.push_back(std::move(spare->back()));
        spare->pop_back();
        lines.back().assign(s);
    } else {
        lines.emplace_back(s);
    }
}

void WrapParagraph(std::string_view text, CharWidths &widths, double width, std::vector<std::string> &lines,
                   std::vector<std::string> *spare = nullptr)
{
    // The small allowance keeps a text that exactly fills the width on one line when the added
    // character widths come out a trifle too large.
    const double limit = width + 1e-9;
    size_t start = 0;
    const size_t n = text.size();
    // An empty paragraph still adds one empty line, so blank lines between paragraphs keep their
    // height.
    if (n == 0 || width <= 0) {
        // A memo without a width does not wrap.
        AddLine(lines, spare, text);
        return;
    }
    // Each pass takes as many characters as fit and breaks at the last possible place. With
    // characters one unit wide and a width of 3, "ab cd" notes a break at the blank, overflows at
    // "c" and gives "ab" and "cd"; "abcd" has no such place and is cut into "abc" and "d".
    while (start < n) {
        double w = 0;
        size_t i = start;
        // `breakEnd` is where the line would stop and `breakNext` where the following one would
        // start. They differ at a blank, which is dropped, and are equal between two double-byte
        // characters, where nothing is lost.
        size_t breakEnd = std::string_view::npos, breakNext = 0;
        bool prevDouble = false;
        bool broke = false;
        while (i < n) {
            const size_t cl = classlib::CharLength(text, i);
            const bool isBlank = text[i] == ' ';
            if (isBlank) {
                breakEnd = i;
                breakNext = i + 1;
            } else if (cl == 2 && prevDouble && i > start) {
                breakEnd = i;
                breakNext = i;
            }
            const double cw = widths.Width(text, i, cl);
            // A blank never causes an overflow, so blanks may hang over the edge, where AddLine
            // trims them. Requiring `i > start` puts at least one character on each line; without
            // it, a character wider than the memo would loop forever.
            if (!isBlank && i > start && w + cw > limit) {
                size_t end = i, next = i;
                // A break at the very start of the line is ignored, as it would give an empty
                // line; the text is then cut before the character that did not fit.
                if (breakEnd != std::string_view::npos && breakEnd > start) {
                    end = breakEnd;
                    next = breakNext;
                }
                AddLine(lines, spare, text.substr(start, end - start));
                start = next;
                // Blanks at the break do not indent the next line. The skipping stops at the
                // latest at the character that overflowed, which is not a blank, so a line with
                // text always follows.
                while (start < n && text[start] == ' ')
                    ++start;
                broke = true;
                break;
            }
            w += cw;
            prevDouble = cl == 2;
            i += cl;
        }
        if (!broke) {
            AddLine(lines, spare, text.substr(start));
            break;
        }
    }
}

} // namespace

std::vector<std::string> WrapText(std::string_view text, const TRaveFont &font, double widthInch)
{
    std::vector<std::string> lines;
    CharWidths widths(font);
    size_t pos = 0;
    // CR, LF and CR LF each end one paragraph. A break at the very end adds no further line:
    // "a\r\n" gives one line, "a\n\nb" gives three with an empty one in the middle, and an empty
    // text gives one empty line.
    while (true) {
        size_t brk = text.find_first_of("\r\n", pos);
        std::string_view para = text.substr(pos, brk == std::string_view::npos ? std::string_view::npos : brk - pos);
        WrapParagraph(para, widths, widthInch, lines);
        if (brk == std::string_view::npos)
            break;
        pos = brk + 1;
        if (text[brk] == '\r' && pos < text.size() && text[pos] == '\n')
            ++pos;
        if (pos >= text.size())
            break;
    }
    return lines;
}

// ----- generation -----

namespace {

// Tolerance of the layout comparisons. Heights added up in floating point can end slightly past a
// limit they should just meet, and without it such a band would move to the next page.
constexpr double kEps = 1e-6;
constexpr int kMaxPages = 1000000;

TStreamFont StreamFontOf(const TRaveFont &f)
{
    TStreamFont s;
    s.Name = f.Name();
    s.Size = f.Size();
    s.Style = f.Style();
    s.Color = f.Color();
    s.CharSet = f.Charset();
    s.Pitch = static_cast<uint8_t>(f.Pitch());
    return s;
}

class Generator;

// A data-field expression compiled for one run: parameters taken as they stand at the start,
// field references resolved once.
struct CompiledExpr {
    // For a field name, `text` is the name and `ref` its target, looked up when the item is first
    // used. `resolved` is set even if nothing was found, so a missing field is not searched for
    // again at every record.
    struct Item {
        TRaveExprItemKind kind = TRaveExprItemKind::Literal;
        std::string text;
        bool resolved = false;
        TRaveExpression::TFieldRef ref;
    };
    std::vector<Item> items;
    const TRaveDataView *view = nullptr;
    TRaveExpression parsed;
};

// Running totals of one calc text. `count` covers the values counted under the control's null and
// blank rules, `numeric` only those that gave a number. The totals start at zero and are not reset
// between pages.
struct CalcAcc {
    TRaveCalcText *calc = nullptr;
    CompiledExpr *expr = nullptr;
    double sum = 0, min = 0, max = 0;
    long count = 0, numeric = 0;
    double Value() const
    {
        switch (calc->CalcType()) {
        case ctCount: return static_cast<double>(count);
        case ctSum: return sum;
        case ctMin: return numeric ? min : 0;
        case ctMax: return numeric ? max : 0;
        // The average divides by the numbers seen, not by the count: 4, "x" and 10 give a count of
        // 3 but an average of 14 / 2 = 7. With no numbers it is 0 instead of a division by zero.
        case ctAverage: return numeric ? sum / numeric : 0;
        }
        return 0;
    }
};

enum class ItemKind { Text, DataText, CalcText, Memo, DataMemo, Line, Bitmap, BarCode };

// One visible control, prepared for drawing. `lineHeight` and `widths` are set for memos only,
// `calc` for calc texts only, and `expr` for controls whose text comes from data.
struct Item {
    ItemKind kind = ItemKind::Text;
    TRaveControl *control = nullptr;
    CompiledExpr *expr = nullptr;
    CalcAcc *calc = nullptr;
    TStreamFont font;
    TStreamPen pen;
    double lineHeight = 0;
    std::unique_ptr<CharWidths> widths;
    // Geometry as it stands when the run starts (components do not change during a run).
    double left = 0, top = 0, width = 0, height = 0;
    TRaveAnchor anchor = 0;
};

// A band with its drawable items, plus the results of its latest Measure call. Emit reads those
// results, so a band has to be measured for the current record just before it is drawn.
struct CompiledBand {
    TRaveBand *band = nullptr;     // nullptr: the page's own components
    double height = 0;
    std::vector<Item> items;
    bool hasMemo = false;
    // Per measurement.
    std::vector<std::vector<std::string>> memoLines;   // by item index (memos only)
    std::vector<std::string> spareLines;               // room of lines no longer used
    std::vector<double> memoGrowth;
    double grownHeight = 0;
    // Number of the last page the band was drawn on. Pages count from 1, so 0 means not drawn yet.
    int printedOnPage = 0;
};

// A region is printed as a list of steps: a single band, or a data band together with the headers
// before its records and the footers after them.
struct Step {
    enum Kind { Single, DataRun } kind = Single;
    CompiledBand *band = nullptr;              // Single, or the data band of a run
    bool repeat = false;                       // Single with poNewPage
    bool once = false;                         // Single printed already
    std::vector<CompiledBand *> headers;       // DataRun
    std::vector<CompiledBand *> footers;
};

// Where a region stands between two pages. `step` is the current step and `sub` the next header or
// footer within it, depending on `phase`; a page may end at any of these points, and the next one
// resumes there.
struct RegionState {
    TRaveRegion *region;
    std::vector<Step> steps;
    size_t step = 0;
    // Data run progress.
    int phase = 0;                             // 0 headers, 1 records, 2 footers
    size_t sub = 0;
    classlib::TDataSet *dataSet = nullptr;
    classlib::TBookmark bookmark = 0;
    bool cursorSaved = false;
    bool firstPage = true;
    bool Done() const { return step >= steps.size(); }
};

class Generator {
public:
    Generator(TRvProject &project, TRvNDRWriter &writer) : project_(project), writer_(writer) {}
    int Run(TRaveReport &report);

private:
    CompiledExpr *Compile(const std::string &source, const TRaveDataView *view);
    // The expression's text for the current record, appended to `out`.
    void Eval(CompiledExpr &expr, std::string &out);
    CompiledBand *CompileBand(TRaveBand *band, const std::vector<TRaveComponent *> &children);
    void CompileItem(CompiledBand &cb, TRaveComponent *c);
    void Measure(CompiledBand &cb);
    void Emit(CompiledBand &cb, double x0, double y0, double clipBottom);
    void Accumulate(TRaveBand *band);
    bool LayoutRegion(RegionState &rs);
    void BuildSteps(RegionState &rs, TRaveRegion *region);
    bool NextContent(RegionState &rs, CompiledBand *&band);
    void Consume(RegionState &rs);
    void FinishRecords(RegionState &rs);

    TRvProject &project_;
    TRvNDRWriter &writer_;
    int page_ = 0;
    // Items, steps and maps keep raw pointers to these objects. Holding each one through
    // unique_ptr keeps its address fixed while the vectors grow.
    std::vector<std::unique_ptr<CompiledExpr>> exprs_;
    std::vector<std::unique_ptr<CompiledBand>> bands_;
    std::vector<std::unique_ptr<CalcAcc>> calcs_;
    std::unordered_map<TRaveBand *, std::vector<CalcAcc *>> calcsByController_;
    std::unordered_map<TRaveCalcText *, CalcAcc *> calcOf_;
    // Texts of the current record, kept so that their room is reused from record to record.
    std::string text_;
    std::string memoText_;
};

CompiledExpr *Generator::Compile(const std::string &source, const TRaveDataView *view)
{
    auto e = std::make_unique<CompiledExpr>();
    e->parsed = TRaveExpression(source);
    e->view = view;
    for (const auto &it : e->parsed.Items()) {
        CompiledExpr::Item item;
        item.kind = it.kind;
        item.text = it.text;
        // A parameter becomes plain text here, so changing it during the run no longer affects the
        // output.
        if (it.kind == TRaveExprItemKind::Param) {
            item.kind = TRaveExprItemKind::Literal;
            item.text = project_.GetParam(it.text);
        }
        e->items.push_back(std::move(item));
    }
    exprs_.push_back(std::move(e));
    return exprs_.back().get();
}

void Generator::Eval(CompiledExpr &expr, std::string &out)
{
    for (auto &item : expr.items) {
        switch (item.kind) {
        case TRaveExprItemKind::Literal:
        case TRaveExprItemKind::Param:
            out += item.text;
            break;
        case TRaveExprItemKind::CurrentPage: {
            // Sixteen characters are ample, since Run stops at 1000000 pages, a number of seven
            // digits.
            char digits[16];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, page_).ptr);
            break;
        }
        case TRaveExprItemKind::TotalPages:
            // The number of pages is known only at the end of the run, so a mark is written
            // instead; Run hands the final count to the writer's EndReport.
            out += kTotalPagesMark;
            break;
        case TRaveExprItemKind::Name: {
            // The field pointer found here is used for every later record, so the data set's field
            // objects must stay in place for the whole run.
            if (!item.resolved) {
                TRaveEvalContext context;
                context.project = &project_;
                context.dataView = expr.view;
                item.ref = TRaveExpression::ResolveField(item.text, context);
                item.resolved = true;
            }
            const classlib::TField *field = item.ref.dataField;
            if (!field)
                break;
            try {
                // With a view field, even a null value is passed to it, so the view field decides
                // how null looks. Without one, a null adds nothing.
                if (item.ref.viewField)
                    item.ref.viewField->AppendValue(*field, out);
                else if (!field->IsNull())
                    field->AppendString(out);
            } catch (const std::exception &) {
                // A record that cannot be read shows nothing.
            }
            break;
        }
        }
    }
}

void Generator::CompileItem(CompiledBand &cb, TRaveComponent *c)
{
    auto *control = As<TRaveControl>(c);
    if (!control || !control->Visible())
        return;
    Item item;
    item.control = control;
    // The order of these tests matters where one class is a kind of another. Measure and Emit
    // treat both memo kinds as TRaveMemoBase, so a data memo has to be recognised before the test
    // for a plain memo.
    if (auto *calc = As<TRaveCalcText>(c)) {
        item.kind = ItemKind::CalcText;
        auto it = calcOf_.find(calc);
        // One accumulator per calc text, however often the control is compiled; a second one under
        // the same controller would add up every record twice.
        if (it == calcOf_.end()) {
            auto acc = std::make_unique<CalcAcc>();
            acc->calc = calc;
            acc->expr = Compile(calc->DataField(), calc->DataView());
            calcOf_[calc] = acc.get();
            // Accumulate looks totals up by the data band whose record was just printed. A calc
            // text without a controller is never fed and shows its starting value of 0.
            if (calc->Controller())
                calcsByController_[calc->Controller()].push_back(acc.get());
            calcs_.push_back(std::move(acc));
            it = calcOf_.find(calc);
        }
        item.calc = it->second;
        item.font = StreamFontOf(calc->Font());
    } else if (auto *dt = As<TRaveDataText>(c)) {
        item.kind = ItemKind::DataText;
        item.expr = Compile(dt->DataField(), dt->DataView());
        item.font = StreamFontOf(dt->Font());
    } else if (auto *t = As<TRaveText>(c)) {
        item.kind = ItemKind::Text;
        item.font = StreamFontOf(t->Font());
    } else if (auto *dm = As<TRaveDataMemoBase>(c)) {
        item.kind = ItemKind::DataMemo;
        item.expr = Compile(dm->DataField(), dm->DataView());
        item.font = StreamFontOf(dm->Font());
        item.lineHeight = dm->Font().LineHeightInch();
        item.widths = std::make_unique<CharWidths>(dm->Font());
        cb.hasMemo = true;
    } else if (auto *m = As<TRaveMemoBase>(c)) {
        item.kind = ItemKind::Memo;
        item.font = StreamFontOf(m->Font());
        item.lineHeight = m->Font().LineHeightInch();
        item.widths = std::make_unique<CharWidths>(m->Font());
        cb.hasMemo = true;
    } else if (auto *line = As<TRaveLine>(c)) {
        item.kind = ItemKind::Line;
        item.pen.Width = static_cast<float>(line->PenWidthInch());
        // Styles after psInsideFrame are drawn as solid lines.
        item.pen.Style = line->LineStyle() <= psInsideFrame ? line->LineStyle() : psSolid;
        item.pen.Color = line->Color();
    } else if (Is<TRaveBitmap>(c)) {
        item.kind = ItemKind::Bitmap;
    } else if (auto *bar = As<TRaveBaseBarCode>(c)) {
        item.kind = ItemKind::BarCode;
        // Without a data field `expr` stays null, which tells Emit to use the bar code's fixed
        // text.
        if (!bar->DataField().empty())
            item.expr = Compile(bar->DataField(), bar->DataView());
    } else {
        return;
    }
    item.left = control->Left();
    item.top = control->Top();
    item.width = control->Width();
    item.height = control->Height();
    item.anchor = control->Anchor();
    cb.items.push_back(std::move(item));
}

CompiledBand *Generator::CompileBand(TRaveBand *band, const std::vector<TRaveComponent *> &children)
{
    auto cb = std::make_unique<CompiledBand>();
    cb->band = band;
    cb->height = band ? band->Height() : 0;
    for (TRaveComponent *c : children) {
        // Nested regions and bands are not items of their parent; Run and BuildSteps handle them,
        // and compiling them here as well would be wasted.
        if (Is<TRaveRegion>(c) || Is<TRaveBand>(c))
            continue;
        CompileItem(*cb, c);
    }
    // Sized after the last item is added, because both lists are read by item index.
    cb->memoLines.resize(cb->items.size());
    cb->memoGrowth.assign(cb->items.size(), 0.0);
    bands_.push_back(std::move(cb));
    return bands_.back().get();
}

// Memo texts and the band's height as grown by them.
void Generator::Measure(CompiledBand &cb)
{
    // Fills `memoLines`, `memoGrowth` and `grownHeight` from the current record. A band without
    // memos keeps its design height and skips the rest.
    const double base = cb.height;
    cb.grownHeight = base;
    if (!cb.hasMemo)
        return;
    double delta = 0;
    for (size_t i = 0; i < cb.items.size(); ++i) {
        Item &item = cb.items[i];
        if (item.kind != ItemKind::Memo && item.kind != ItemKind::DataMemo)
            continue;
        auto *memo = static_cast<TRaveMemoBase *>(item.control);
        std::string &text = memoText_;
        text.clear();
        if (item.kind == ItemKind::Memo)
            text = memo->Text();
        else
            Eval(*item.expr, text);
        auto &lines = cb.memoLines[i];
        // Puts the previous record's lines among the spare ones, so that wrapping the new text can
        // reuse their memory.
        auto retire = [&] {
            for (auto &line : lines)
                cb.spareLines.push_back(std::move(line));
            lines.clear();
        };
        retire();
        CharWidths &widths = *item.widths;
        // Wrap with the item's width cache.
        size_t pos = 0;
        std::string_view view(text);
        while (true) {
            size_t brk = view.find_first_of("\r\n", pos);
            WrapParagraph(view.substr(pos, brk == std::string_view::npos ? std::string_view::npos : brk - pos),
                          widths, item.width, lines, &cb.spareLines);
            if (brk == std::string_view::npos)
                break;
            pos = brk + 1;
            if (view[brk] == '\r' && pos < view.size() && view[pos] == '\n')
                ++pos;
            if (pos >= view.size())
                break;
        }
        // Wrapping an empty text leaves one empty line. It is dropped, so an empty memo draws
        // nothing.
        if (text.empty())
            retire();
        double growth = 0;
        if (memo->ExpandParent() && item.lineHeight > 0) {
            // A memo has room for at least one line; what its text needs beyond that grows it.
            const double capacity = std::max(1.0, std::floor((item.height + kEps) / item.lineHeight));
            const double need = static_cast<double>(lines.size());
            if (need > capacity)
                growth = (need - capacity) * item.lineHeight;
        }
        cb.memoGrowth[i] = growth;
        // The band grows by its neediest memo, not by the sum of them: growths of 0.2 and 0.6 make
        // it 0.6 taller.
        delta = std::max(delta, growth);
    }
    cb.grownHeight = base + delta;
}

void Generator::Emit(CompiledBand &cb, double x0, double y0, double clipBottom)
{
    const double oldH = cb.height;
    const double newH = cb.grownHeight;
    const double delta = newH - oldH;
    for (size_t i = 0; i < cb.items.size(); ++i) {
        Item &item = cb.items[i];
        TRaveControl *c = item.control;
        double left = item.left, top = item.top, width = item.width, height = item.height;
        // The vertical anchors say how each item shares in the band's growth. They work on local
        // copies of the geometry, so the next record starts from the design values again.
        if (delta > kEps) {
            switch (AnchorVertical(item.anchor)) {
            case acFar: top += delta; break;
            case acCenter: top += delta / 2; break;
            case acStretch: height += delta; break;
            case acResize:
                // Position and height scale with the band: when it grows from 1 to 1.5, an item at
                // 0.4 with height 0.2 moves to 0.6 and becomes 0.3 high. A band of no height has
                // no ratio to scale by.
                if (oldH > kEps) {
                    top *= newH / oldH;
                    height *= newH / oldH;
                }
                break;
            case acSpread:
                // Keeps the ratio of the space above the item to the space below it. In a band
                // growing from 1 to 1.8, an item of height 0.2 at 0.4 moves to 0.4 * 1.6 / 0.8 =
                // 0.8. An item as tall as the band leaves no space to divide by and stays put.
                if (std::fabs(oldH - height) > kEps)
                    top = top * (newH - height) / (oldH - height);
                break;
            default: break;
            }
        }
        const double x = x0 + left, y = y0 + top;
        // Items that start at or below the cut are left out. A line with negative height is let
        // through, since it runs upwards from `y` and may reach the visible part.
        if (y >= clipBottom - kEps && !(item.kind == ItemKind::Line && height < 0))
            continue;
        switch (item.kind) {
        case ItemKind::Text: {
            auto *t = static_cast<TRaveText *>(c);
            writer_.Text(x, y, width, 0, t->Text(), item.font, t->FontJustify(), t->Truncate() && width > 0);
            break;
        }
        case ItemKind::DataText: {
            auto *t = static_cast<TRaveDataText *>(c);
            text_.clear();
            Eval(*item.expr, text_);
            writer_.Text(x, y, width, 0, text_, item.font, t->FontJustify(),
                         t->Truncate() && width > 0);
            break;
        }
        case ItemKind::CalcText: {
            auto *t = item.calc->calc;
            // The value is read at the moment of drawing: in a footer it covers all records
            // consumed by then, in a header printed before the records none of that run.
            writer_.Text(x, y, width, 0, t->FormatValue(item.calc->Value()), item.font, t->FontJustify(),
                         t->Truncate() && width > 0);
            break;
        }
        case ItemKind::Memo:
        case ItemKind::DataMemo: {
            auto *memo = static_cast<TRaveMemoBase *>(c);
            const auto &lines = cb.memoLines[i];
            const double boxBottom = y + height + cb.memoGrowth[i];
            // A memo that has grown is not cut at its box, because the growth was made for its
            // extra lines.
            const bool clipDown = memo->Truncate() && cb.memoGrowth[i] <= 0;
            const TPrintJustify justify = memo->FontJustify();
            for (size_t k = 0; k < lines.size(); ++k) {
                const double ly = y + static_cast<double>(k) * item.lineHeight;
                if (ly >= clipBottom - kEps)
                    break;
                double clipH = 0;
                // In a box 0.5 high with lines of 0.2, the third line starts at 0.4 and is cut to
                // 0.1, and a fourth at 0.6 ends the loop. The first line is exempt, so a box lower
                // than one line still shows its text whole.
                if (clipDown && k > 0 && ly + item.lineHeight > boxBottom + kEps) {
                    if (ly >= boxBottom - kEps)
                        break;
                    clipH = boxBottom - ly;
                }
                // A justified paragraph's last line stays left-aligned.
                TPrintJustify lj = justify;
                if (lj == pjBlock && (k + 1 == lines.size()))
                    lj = pjLeft;
                writer_.Text(x, ly, width, clipH, lines[k], item.font, lj, memo->Truncate() && width > 0);
            }
            break;
        }
        case ItemKind::Line: {
            double y2 = y + height;
            if (y2 > clipBottom)
                y2 = clipBottom;
            writer_.Line(x, y, x + width, y2, item.pen);
            break;
        }
        case ItemKind::Bitmap: {
            auto *b = static_cast<TRaveBitmap *>(c);
            // A picture without extent or without image data is skipped.
            if (width > 0 && height > 0 && !b->Image().Empty())
                writer_.Picture(x, y, width, height, b->Image().Image());
            break;
        }
        case ItemKind::BarCode: {
            auto *bar = static_cast<TRaveBaseBarCode *>(c);
            std::string value;
            if (item.expr)
                Eval(*item.expr, value);
            else
                value = bar->Text();
            DrawBarCode(writer_, *bar, x, y, width, height, value);
            break;
        }
        }
    }
}

void Generator::Accumulate(TRaveBand *band)
{
    auto it = calcsByController_.find(band);
    if (it == calcsByController_.end())
        return;
    for (CalcAcc *acc : it->second) {
        // Only an expression made of a single field name is totalled. Literals or joined fields
        // give text without one typed value to add, so such a calc text stays at 0.
        if (acc->expr->items.size() != 1 || acc->expr->items[0].kind != TRaveExprItemKind::Name)
            continue;
        auto &item = acc->expr->items[0];
        if (!item.resolved) {
            TRaveEvalContext context;
            context.project = &project_;
            context.dataView = acc->expr->view;
            item.ref = TRaveExpression::ResolveField(item.text, context);
            item.resolved = true;
        }
        classlib::TField *field = item.ref.dataField;
        if (!field)
            continue;
        if (field->IsNull()) {
            if (acc->calc->CountNulls())
                ++acc->count;
            continue;
        }
        // An empty string is judged by its own setting, separately from null, and either way never
        // reaches the sum.
        if (field->DataType() == classlib::TFieldType::ftString && field->TextIsEmpty()) {
            if (acc->calc->CountBlanks())
                ++acc->count;
            continue;
        }
        ++acc->count;
        if (acc->calc->CalcType() == ctCount)
            continue;   // a count needs no number
        std::optional<double> v;
        if (field->DataType() == classlib::TFieldType::ftCurrency) {
            if (auto c = field->TryAsCurrency())
                v = c->ToDouble();
        } else {
            v = field->TryAsFloat();
        }
        if (!v)
            continue;   // not a number: counted only
        // The first number sets both ends. Comparing with the initial 0 instead would make the
        // minimum of 5 and 7 come out as 0.
        if (acc->numeric == 0) {
            acc->min = acc->max = *v;
        } else {
            acc->min = std::min(acc->min, *v);
            acc->max = std::max(acc->max, *v);
        }
        acc->sum += *v;
        ++acc->numeric;
    }
}

void Generator::BuildSteps(RegionState &rs, TRaveRegion *region)
{
    rs.region = region;
    std::vector<TRaveBand *> bands;
    for (TRaveComponent *c : region->Children())
        if (auto *b = As<TRaveBand>(c))
            bands.push_back(b);
    auto inRegion = [&](TRaveBand *b) { return std::find(bands.begin(), bands.end(), b) != bands.end(); };
    // Holds positions rather than pointers, because adding further steps may move the existing
    // ones in memory.
    std::unordered_map<TRaveBand *, size_t> runOf;
    for (TRaveBand *b : bands) {
        auto *controller = b->ControllerBand();
        // Data bands always run on their own (a data band under another one is not a detail).
        const bool controlled = !Is<TRaveDataBand>(b) && controller && Is<TRaveDataBand>(controller) &&
                                inRegion(controller);
        if (Is<TRaveDataBand>(b)) {
            // The run sits where its first band (a header, or the data band itself) stands.
            auto found = runOf.find(b);
            if (found == runOf.end()) {
                Step s;
                s.kind = Step::DataRun;
                rs.steps.push_back(s);
                runOf[b] = rs.steps.size() - 1;
                found = runOf.find(b);
            }
            // A hidden data band leaves its run without records, but the visible headers and
            // footers of that run are still printed.
            rs.steps[found->second].band = b->Visible() ? CompileBand(b, b->Children()) : nullptr;
            continue;
        }
        if (!b->Visible())
            continue;
        if (controlled) {
            auto found = runOf.find(controller);
            if (found == runOf.end()) {
                Step s;
                s.kind = Step::DataRun;
                rs.steps.push_back(s);
                runOf[controller] = rs.steps.size() - 1;
                found = runOf.find(controller);
            }
            Step &run = rs.steps[found->second];
            const auto &loc = b->BandStyle().PrintLoc;
            CompiledBand *cb = CompileBand(b, b->Children());
            // Any footer position makes the band a footer, even if a header position is set too;
            // all other controlled bands are headers.
            if (loc.Contains(plBodyFooter) || loc.Contains(plGroupFooter) || loc.Contains(plRowFooter))
                run.footers.push_back(cb);
            else
                run.headers.push_back(cb);
            continue;
        }
        Step s;
        s.kind = Step::Single;
        s.band = CompileBand(b, b->Children());
        s.repeat = b->BandStyle().PrintOcc.Contains(poNewPage);
        rs.steps.push_back(s);
    }
}

void Generator::FinishRecords(RegionState &rs)
{
    // Puts the data set back on the record it stood on before the run, so that others reading it
    // do not find it at its end. A failure to return is ignored, and the footers follow in any
    // case.
    if (rs.dataSet && rs.cursorSaved) {
        try {
            rs.dataSet->GotoBookmark(rs.bookmark);
        } catch (const std::exception &) {
        }
    }
    rs.dataSet = nullptr;
    rs.cursorSaved = false;
    rs.phase = 2;
    rs.sub = 0;
}

// The next content band of the region (nullptr when the region is done); advances over steps
// that have nothing to print.
bool Generator::NextContent(RegionState &rs, CompiledBand *&band)
{
    // Repeated calls without Consume return the same band. LayoutRegion relies on this when a band
    // does not fit: it leaves the band pending and asks again on the next page.
    while (!rs.Done()) {
        Step &s = rs.steps[rs.step];
        if (s.kind == Step::Single) {
            // A repeating band may already stand at the top of this page, put there by
            // LayoutRegion before its own turn came; printing it now would show it twice.
            if (s.once || (s.repeat && s.band->printedOnPage == page_)) {
                ++rs.step;
                continue;
            }
            band = s.band;
            return true;
        }
        if (rs.phase == 0) {
            // At the start of a run only headers marked poFirst are printed. Those marked only
            // poNewPage wait until the records continue on another page.
            while (rs.sub < s.headers.size() &&
                   !s.headers[rs.sub]->band->BandStyle().PrintOcc.Contains(poFirst))
                ++rs.sub;
            if (rs.sub < s.headers.size()) {
                band = s.headers[rs.sub];
                return true;
            }
            rs.phase = 1;
            rs.sub = 0;
            // Cleared first, so that a run without a data view, or with a closed data set, has no
            // records and goes straight on to its footers.
            rs.dataSet = nullptr;
            if (s.band) {
                auto *db = static_cast<TRaveDataBand *>(s.band->band);
                TRaveEvalContext context;
                context.project = &project_;
                context.dataView = db->DataView();
                classlib::TDataSet *ds = db->DataView() ? TRaveExpression::ContextDataSet(context) : nullptr;
                if (ds && ds->Active()) {
                    rs.dataSet = ds;
                    // The position has to be saved before First moves the cursor, or FinishRecords
                    // would return to the first record.
                    rs.bookmark = ds->GetBookmark();
                    rs.cursorSaved = true;
                    ds->First();
                }
            }
        }
        if (rs.phase == 1) {
            if (rs.dataSet && !rs.dataSet->Eof()) {
                band = s.band;
                return true;
            }
            FinishRecords(rs);
        }
        if (rs.phase == 2) {
            if (rs.sub < s.footers.size()) {
                band = s.footers[rs.sub];
                return true;
            }
            // Phase and index start over here, as the next step may be another data run that uses
            // the same fields.
            ++rs.step;
            rs.phase = 0;
            rs.sub = 0;
        }
    }
    band = nullptr;
    return false;
}

void Generator::Consume(RegionState &rs)
{
    Step &s = rs.steps[rs.step];
    if (s.kind == Step::Single) {
        s.once = true;
        s.band->printedOnPage = page_;
        ++rs.step;
        return;
    }
    if (rs.phase == 1) {
        // The record has to be added up before Next, since Accumulate reads the fields of the
        // current record.
        Accumulate(s.band->band);
        rs.dataSet->Next();
        return;
    }
    ++rs.sub;
}

// Lays out one page of a region; true while the region has more to print.
bool Generator::LayoutRegion(RegionState &rs)
{
    TRaveRegion *region = rs.region;
    const double x0 = region->Left();
    const double top = region->Top();
    const double bottom = top + region->Height();
    double y = top;
    // Only a band too tall for what is left of the region is cut at its end; the items of a band
    // that fits print wherever they reach, below the region's end too (as below their band's).
    auto clipAt = [&](double height) { return y + height > bottom + kEps ? bottom : 1e9; };
    if (!rs.firstPage) {
        // Repeating bands first: uncontrolled ones of every page, and the headers of a data run
        // whose records continue.
        for (size_t i = 0; i < rs.steps.size(); ++i) {
            Step &s = rs.steps[i];
            std::vector<CompiledBand *> repeat;
            if (s.kind == Step::Single && s.repeat)
                repeat.push_back(s.band);
            else if (s.kind == Step::DataRun && i == rs.step && rs.phase == 1 && rs.dataSet &&
                     !rs.dataSet->Eof())
                for (CompiledBand *h : s.headers)
                    if (h->band->BandStyle().PrintOcc.Contains(poNewPage))
                        repeat.push_back(h);
            for (CompiledBand *cb : repeat) {
                if (cb->printedOnPage == page_)
                    continue;
                Measure(*cb);
                Emit(*cb, x0, y, clipAt(cb->grownHeight));
                cb->printedOnPage = page_;
                y += cb->grownHeight;
            }
        }
    }
    rs.firstPage = false;
    bool progress = false;
    CompiledBand *band = nullptr;
    while (NextContent(rs, band)) {
        Measure(*band);
        const double h = band->grownHeight;
        // In a region ending at 9, a band of 0.4 at 8.7 would reach 9.1 and is left for the next
        // page. The first content band of a page is printed even when too tall; otherwise it would
        // be put off forever. Repeated headers do not count as progress.
        if (y + h > bottom + kEps && progress)
            return true;   // the next band starts the next page
        Emit(*band, x0, y, clipAt(h));
        band->printedOnPage = page_;
        y += h;
        Consume(rs);
        progress = true;
        if (y > bottom + kEps) {
            // A band too tall for the region printed clipped on a page of its own.
            CompiledBand *next = nullptr;
            // Asks only whether anything is left and consumes nothing, so an oversized last band
            // is not followed by an empty page.
            return NextContent(rs, next);
        }
    }
    return false;
}

int Generator::Run(TRaveReport &report)
{
    writer_.BeginReport();
    const TEnginePaper paper = EnginePaper();
    std::vector<TRavePage *> pages;
    TRavePage *first = report.FirstPage();
    bool started = false;
    // Pages before the report's first page are left out; the rest keep their order in the report.
    for (TRavePage *p : report.Pages()) {
        if (p == first)
            started = true;
        if (started)
            pages.push_back(p);
    }
    // If the first page is not in the list, it is printed alone.
    if (pages.empty() && first)
        pages.push_back(first);

    // Compile everything before the first page: expressions are parsed once per run.
    struct PagePlan {
        TRavePage *page;
        double width, height;
        CompiledBand *own;
        std::vector<RegionState> regions;
    };
    std::vector<PagePlan> plans;
    for (TRavePage *p : pages) {
        PagePlan plan{p, 0, 0, nullptr, {}};
        // A page with its own size uses it as it stands. Otherwise the engine's paper applies,
        // with the orientation taken from the writer, then from the page, then from the paper.
        if (p->PageWidth() > 0 && p->PageHeight() > 0) {
            plan.width = p->PageWidth();
            plan.height = p->PageHeight();
        } else {
            bool landscape = paper.Landscape;
            if (writer_.Orientation == poLandscape)
                landscape = true;
            else if (writer_.Orientation == poPortrait)
                landscape = false;
            else if (p->Orientation() != poDefault)
                landscape = p->Orientation() == poLandscape;
            // Landscape swaps the two measures: 8.5 by 11 becomes 11 by 8.5.
            plan.width = landscape ? paper.Height : paper.Width;
            plan.height = landscape ? paper.Width : paper.Height;
        }
        plan.own = CompileBand(nullptr, p->Children());
        for (TRaveComponent *c : p->Children()) {
            auto *region = As<TRaveRegion>(c);
            if (!region || !region->Visible())
                continue;
            RegionState rs;
            BuildSteps(rs, region);
            plan.regions.push_back(std::move(rs));
        }
        plans.push_back(std::move(plan));
    }

    // A report without pages still produces one blank page, so the writer gets at least one page
    // before EndReport.
    if (plans.empty()) {
        page_ = 1;
        writer_.BeginPage(1, paper.Landscape ? paper.Height : paper.Width,
                          paper.Landscape ? paper.Width : paper.Height);
    }
    for (PagePlan &plan : plans) {
        bool more = true;
        while (more) {
            // Checked before counting, so page 1000000 is still made and the next one throws.
            if (page_ >= kMaxPages)
                throw EPackEngineError("The report has more pages than the pack can generate");
            ++page_;
            writer_.BeginPage(page_, plan.width, plan.height);
            // The page's own components are measured and drawn anew on every physical page, since
            // their texts may hold the page number or data.
            Measure(*plan.own);
            Emit(*plan.own, 0, 0, 1e9);
            more = false;
            // Every region gets its turn on every page, and one unfinished region is enough to ask
            // for another page. The layout call must not be skipped once `more` is true, or the
            // later regions would miss this page.
            for (RegionState &rs : plan.regions) {
                if (rs.Done() && !rs.firstPage) {
                    // A finished region still prints its repeating bands on later pages.
                    LayoutRegion(rs);
                    continue;
                }
                if (LayoutRegion(rs))
                    more = true;
            }
        }
    }
    writer_.EndReport(page_);
    return page_;
}

} // namespace

int GenerateReport(TRvProject &project, TRaveReport &report, TRvNDRWriter &writer)
{
    // Totals, page number and printed marks live in the Generator, so each run needs a fresh one.
    // The result is the number of pages made.
    Generator generator(project, writer);
    return generator.Run(report);
}

void TRvProject::Execute()
{
    // All three conditions are checked before anything is written, so a failed call leaves the
    // writer untouched.
    if (!Active())
        throw ERaveProjectError("The project is not open");
    TRaveReport *report = SelectedReport();
    if (!report)
        throw ERaveProjectError("No report is selected");
    if (!engine_)
        throw ERaveProjectError("The project has no engine");
    GenerateReport(*this, *report, *engine_);
}

} // namespace quillmark::pack
