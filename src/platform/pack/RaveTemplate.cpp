/*
 * Turns a project into XML and back. Loading parses the bytes with libxml2, then Loader walks the
 * elements, creates a component for each from the kClasses table, feeds it its attributes through
 * ReadProperty and descends into its children. References between components are collected on the
 * way and resolved at the end, when their targets exist. Saving walks the finished tree, gathers
 * the attributes through WriteProperties and leaves out those equal to a new component's. Text is
 * UTF-8 in the XML and GBK in the components, so it is converted on the way in and out.
 */
#include "pack/RaveTemplate.h"

#include <QFile>
#include <charconv>
#include <cmath>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

#include "classlib/FileUtils.h"
#include "classlib/Gbk.h"
#include "classlib/NumberText.h"
#include "pack/RaveBarCodes.h"
#include "pack/RaveData.h"
#include "pack/RaveFont.h"
#include "pack/RaveProjectManager.h"
#include "pack/RaveReport.h"
#include "pack/RaveShapes.h"
#include "pack/RaveText.h"

namespace quillmark::pack {

using classlib::fromUtf8;
using classlib::SameText;
using classlib::toUtf8;
using classlib::Trim;

namespace {

// Load refuses another root element. The version is compared as text, so "1.0" does not pass for
// "1".
constexpr const char *kRootElement = "RaveProject";
constexpr const char *kVersion = "1";

// The kind of surroundings an element is read in. No class has the place None, so children of a
// field are refused.
enum class TPlace { Project, Report, Page, DataView, None };

struct ClassEntry {
    const char *element;
    TPlace place;   // what the element may sit in
    // Makes the component with the given owner; a null owner is used for the throwaway objects of
    // Saver::Defaults.
    TRaveComponent *(*create)(TRaveComponent *owner);
};

template <class T>
TRaveComponent *Make(TRaveComponent *owner)
{
    // A constructor has no address, so this wrapper gives the table one function per class with a
    // common signature.
    return new T(owner);
}

// The pack's classes, by element name (the class name without "TRave").
const ClassEntry kClasses[] = {
    {"Report", TPlace::Project, &Make<TRaveReport>},
    {"DataView", TPlace::Project, &Make<TRaveDataView>},
    {"Page", TPlace::Report, &Make<TRavePage>},
    {"StringField", TPlace::DataView, &Make<TRaveStringField>},
    {"DateTimeField", TPlace::DataView, &Make<TRaveDateTimeField>},
    {"IntegerField", TPlace::DataView, &Make<TRaveIntegerField>},
    {"FloatField", TPlace::DataView, &Make<TRaveFloatField>},
    {"BCDField", TPlace::DataView, &Make<TRaveBCDField>},
    {"Region", TPlace::Page, &Make<TRaveRegion>},
    {"Band", TPlace::Page, &Make<TRaveBand>},
    {"DataBand", TPlace::Page, &Make<TRaveDataBand>},
    {"Text", TPlace::Page, &Make<TRaveText>},
    {"DataText", TPlace::Page, &Make<TRaveDataText>},
    {"CalcText", TPlace::Page, &Make<TRaveCalcText>},
    {"Memo", TPlace::Page, &Make<TRaveMemo>},
    {"DataMemo", TPlace::Page, &Make<TRaveDataMemo>},
    {"HLine", TPlace::Page, &Make<TRaveHLine>},
    {"VLine", TPlace::Page, &Make<TRaveVLine>},
    {"Bitmap", TPlace::Page, &Make<TRaveBitmap>},
    {"PostNetBarCode", TPlace::Page, &Make<TRavePostNetBarCode>},
    {"I2of5BarCode", TPlace::Page, &Make<TRaveI2of5BarCode>},
    {"Code39BarCode", TPlace::Page, &Make<TRaveCode39BarCode>},
    {"Code128BarCode", TPlace::Page, &Make<TRaveCode128BarCode>},
    {"UPCBarCode", TPlace::Page, &Make<TRaveUPCBarCode>},
    {"EANBarCode", TPlace::Page, &Make<TRaveEANBarCode>},
};

const ClassEntry *FindClass(std::string_view element)
{
    // The comparison is exact, so element names are case-sensitive, unlike the words in attribute
    // values.
    for (const ClassEntry &e : kClasses)
        if (element == e.element) return &e;
    return nullptr;
}

std::string ElementName(const TRaveComponent &c)
{
    std::string_view name = c.ClassName();
    // "TRaveDataBand" gives "DataBand". The result has to match the table's element name, or
    // SaveDocument passes over the object.
    if (name.substr(0, 5) == "TRave") name.remove_prefix(5);
    return std::string(name);
}

// Word i stands for bit i of the font style; WriteFont and ReadFont both rely on this order.
const char *const kStyleWords[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char *const kPitchWords[] = {"fpDefault", "fpVariable", "fpFixed"};

struct NamedColor {
    const char *name;
    // Red is in the low byte and blue in the high one, so clRed is 0x0000FF.
    TColor color;
};
const NamedColor kColors[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
};

// ---- loading

struct Deferred {
    // The component that holds the reference; Resolve also takes from it where a page or band is
    // searched.
    TRaveComponent *from;
    std::string property;
    TRaveReader::TRefKind kind;
    std::string target;
    std::function<void(TRaveComponent *)> assign;
    // Kept so that an error found at the end still points to the element with the reference.
    int line;
};

// Reads one document into one manager. It is also the reader passed to the components, so their
// value errors go through Fail and carry the source and the current line. line_ must therefore be
// set before anything that can fail.
class Loader : public TRaveReader {
public:
    Loader(const std::string &source, TRaveProjectManager &manager) : source_(source), manager_(manager) {}

    [[noreturn]] void Fail(const std::string &message) override
    {
        std::string text = "模板文件 \"" + source_ + "\"";
        // The line is left out while none is known.
        if (line_ > 0) text += " 第 " + std::to_string(line_) + " 行";
        throw ERaveTemplateError(text + "：" + message);
    }

    [[noreturn]] void BadValue(std::string_view name, const std::string &value, const char *what)
    {
        Fail("属性 " + std::string(name) + " 的值 \"" + value + "\" 不是" + what);
    }

    double ToDouble(std::string_view name, const std::string &value) override
    {
        auto v = classlib::TryStrToFloat(value);
        // Infinity and NaN are refused too, so they can't reach sizes and positions.
        if (!v || !std::isfinite(*v)) BadValue(name, value, "数字");
        return *v;
    }

    int64_t ToInt(std::string_view name, const std::string &value) override
    {
        auto v = classlib::TryStrToInt64(value);
        if (!v) BadValue(name, value, "整数");
        return *v;
    }

    bool ToBool(std::string_view name, const std::string &value) override
    {
        std::string v = Trim(value);
        if (SameText(v, "True") || v == "1") return true;
        if (SameText(v, "False") || v == "0") return false;
        BadValue(name, value, "True 或 False");
    }

    int ToEnum(std::string_view name, const std::string &value,
               std::initializer_list<const char *> words) override
    {
        std::string v = Trim(value);
        int index = 0;
        for (const char *w : words) {
            // The position of the word is the result, so callers must list the words in the order
            // of their enum.
            if (SameText(v, w)) return index;
            ++index;
        }
        // A number is accepted in place of a word if it is a valid position: with three words "2"
        // passes and "3" fails.
        if (auto n = classlib::TryStrToInt(v); n && *n >= 0 && *n < static_cast<int>(words.size()))
            return *n;
        std::string list;
        for (const char *w : words) list += (list.empty() ? "" : ", ") + std::string(w);
        BadValue(name, value, ("以下之一：" + list).c_str());
    }

    uint32_t ToSet(std::string_view name, const std::string &value,
                   std::initializer_list<const char *> words) override
    {
        std::string v = Trim(value);
        // Brackets around the list are optional: "[fsBold,fsItalic]" and "fsBold,fsItalic" both
        // give 1 | 2 = 3.
        if (v.size() >= 2 && v.front() == '[' && v.back() == ']') v = Trim(std::string_view(v).substr(1, v.size() - 2));
        uint32_t bits = 0;
        size_t start = 0;
        // An empty list skips the loop and gives 0. The test allows start to equal the size, so a
        // comma at the end still hands one more, empty word to ToEnum.
        while (!v.empty() && start <= v.size()) {
            size_t comma = v.find(',', start);
            std::string word = Trim(std::string_view(v).substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            // A word given twice sets the same bit again and changes nothing.
            bits |= 1u << ToEnum(name, word, words);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return bits;
    }

    TColor ToColor(std::string_view name, const std::string &value) override
    {
        std::string v = Trim(value);
        for (const NamedColor &c : kColors)
            if (SameText(v, c.name)) return c.color;
        if (v.size() == 7 && v[0] == '#') {
            uint32_t rgb = 0;
            auto [p, ec] = std::from_chars(v.data() + 1, v.data() + 7, rgb, 16);
            // Hex text has red first while TColor has it last, so the outer bytes change places:
            // "#FF0000" becomes 0x0000FF, the value of clRed. Text with a character that is not a
            // hex digit falls through to the number test and its error.
            if (ec == std::errc() && p == v.data() + 7)
                return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
        }
        auto n = classlib::TryStrToInt64(v);
        // A plain number is taken as a TColor without swapping bytes; this is the form in which
        // colours are saved.
        if (!n || *n < 0 || *n > 0xFFFFFF) BadValue(name, value, "颜色");
        return static_cast<TColor>(*n);
    }

    void ResolveLater(TRaveComponent *from, std::string_view property, TRefKind kind,
                      const std::string &targetName, std::function<void(TRaveComponent *)> assign) override
    {
        std::string target = Trim(targetName);
        if (target.empty()) return;   // no reference
        // The current line is stored along with the reference, as line_ will have moved on by the
        // time it is resolved.
        deferred_.push_back({from, std::string(property), kind, target, std::move(assign), line_});
    }

    void Load(xmlNode *root)
    {
        line_ = static_cast<int>(xmlGetLineNo(root));
        if (root == nullptr || std::string_view(reinterpret_cast<const char *>(root->name)) != kRootElement)
            Fail("根元素必须是 <" + std::string(kRootElement) + ">");
        // Checks the attributes that are present; a root without Version is read as well.
        for (xmlAttr *a = root->properties; a != nullptr; a = a->next) {
            std::string name = reinterpret_cast<const char *>(a->name);
            std::string value = AttrValue(a);
            if (name != "Version") Fail("<" + std::string(kRootElement) + "> 没有属性 " + name);
            if (Trim(value) != kVersion) Fail("不支持的模板版本 \"" + value + "\"");
        }
        // Children must finish before Resolve, because a reference may name something further down
        // in the document.
        Children(root, TPlace::Project, &manager_, nullptr, nullptr);
        Resolve();
    }

private:
    std::string AttrValue(xmlAttr *a)
    {
        // libxml2 allocates this text, so it is released with xmlFree after the copy. A null
        // result is read as an empty value.
        xmlChar *text = xmlNodeListGetString(a->doc, a->children, 1);
        std::string value = text != nullptr ? fromUtf8(reinterpret_cast<const char *>(text)) : std::string();
        xmlFree(text);
        return value;
    }

    // Reads the child elements of `node`, which sits at `place`; `owner` owns what they make,
    // `parent` is their parent, `page` the page they are on.
    void Children(xmlNode *node, TPlace place, TRaveComponent *owner, TRaveComponent *parent, TRavePage *page)
    {
        for (xmlNode *child = node->children; child != nullptr; child = child->next) {
            // Set for each node before it is examined, so that a failure below names the right
            // line.
            line_ = static_cast<int>(xmlGetLineNo(child));
            if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
                xmlChar *text = xmlNodeGetContent(child);
                std::string content = text != nullptr ? reinterpret_cast<const char *>(text) : "";
                xmlFree(text);
                // Spaces and line breaks between elements are ignored, which lets indented
                // templates load; other text is an error.
                if (!Trim(content).empty()) Fail("此处不能有文本 \"" + Trim(fromUtf8(content)) + "\"");
                continue;
            }
            if (child->type != XML_ELEMENT_NODE) continue;
            std::string element = fromUtf8(reinterpret_cast<const char *>(child->name));
            const ClassEntry *entry = FindClass(element);
            if (entry == nullptr) Fail("未知的元素 <" + element + ">");
            // A band and the text inside it both have the place Page, so components may nest on a
            // page, whereas a Page directly under the root is refused.
            if (entry->place != place) Fail("元素 <" + element + "> 不能放在这里");
            Element(child, *entry, owner, parent, page);
        }
    }

    void Element(xmlNode *node, const ClassEntry &entry, TRaveComponent *owner, TRaveComponent *parent,
                 TRavePage *page)
    {
        TRaveComponent *c = entry.create(owner);
        try {
            // Comes before the attributes, so a component already knows its surroundings while
            // reading them. Reports, data views and pages are created without a parent.
            if (parent != nullptr) c->SetParent(parent);
            // The name first, so that messages and references can use it.
            for (xmlAttr *a = node->properties; a != nullptr; a = a->next) {
                if (std::string_view(reinterpret_cast<const char *>(a->name)) == "Name") {
                    std::string name = Trim(AttrValue(a));
                    try {
                        c->SetName(name);
                    } catch (const ERaveNameError &e) {
                        // A refused name is reported as a template error with source and line,
                        // like other errors in the document.
                        Fail(e.what());
                    }
                }
            }
            for (xmlAttr *a = node->properties; a != nullptr; a = a->next) {
                std::string name = fromUtf8(reinterpret_cast<const char *>(a->name));
                if (name == "Name") continue;
                std::string value = AttrValue(a);
                bool known = false;
                try {
                    known = c->ReadProperty(name, value, *this);
                } catch (const ERaveTemplateError &) {
                    // Errors from Fail already carry the source and line and go on as they are;
                    // other pack errors get both in the next handler.
                    throw;
                } catch (const ERaveError &e) {
                    Fail(e.what());
                }
                if (!known) Fail("<" + std::string(entry.element) + "> 没有属性 " + name);
            }
        } catch (...) {
            // Covers the component's own attributes only. Once its children are being read, it
            // stays with its owner even if one of them fails, so a failed load can leave finished
            // parts in the manager.
            delete c;
            throw;
        }
        switch (entry.place) {
        case TPlace::Project:
            // A report owns its pages without being their parent, while a data view is both owner
            // and parent of its fields.
            if (auto *report = dynamic_cast<TRaveReport *>(c)) Children(node, TPlace::Report, report, nullptr, nullptr);
            else Children(node, TPlace::DataView, c, c, nullptr);
            break;
        case TPlace::Report: {
            auto *newPage = static_cast<TRavePage *>(c);
            // The new page takes all three roles: owner, parent and current page for whatever is
            // drawn on it.
            Children(node, TPlace::Page, newPage, newPage, newPage);
            break;
        }
        case TPlace::Page:
            // The page stays the owner at any depth and just the parent changes: a text inside a
            // band is owned by the page and has the band as its parent. The band lookup in Resolve
            // depends on this.
            Children(node, TPlace::Page, page, c, page);
            break;
        case TPlace::DataView:
            // A field may contain white space or XML comments, but any element in it is refused.
            Children(node, TPlace::None, c, c, nullptr);
            break;
        default:
            break;
        }
    }

    void Resolve()
    {
        for (Deferred &d : deferred_) {
            // Back to the line of the referring element, for the messages below.
            line_ = d.line;
            TRaveComponent *target = nullptr;
            const char *what = "";
            switch (d.kind) {
            case TRefKind::DataView:
                target = manager_.FindOwned(d.target);
                // A name that belongs to another class counts as not found. This check is what
                // allows the callbacks to use static_cast.
                if (dynamic_cast<TRaveDataView *>(target) == nullptr) target = nullptr;
                what = "数据视图";
                break;
            case TRefKind::Band: {
                TRaveComponent *page = d.from->Owner();
                // The page owns its bands, nested ones included, so the owner of the referring
                // band is the place to search; a band on another page isn't found.
                target = page != nullptr ? page->FindOwned(d.target) : nullptr;
                if (dynamic_cast<TRaveBand *>(target) == nullptr) target = nullptr;
                what = "同一页面上的带区";
                break;
            }
            case TRefKind::Page:
                // Here the referring component is the report, so its own pages are searched.
                target = d.from->FindOwned(d.target);
                if (dynamic_cast<TRavePage *>(target) == nullptr) target = nullptr;
                what = "本报表的页面";
                break;
            }
            if (target == nullptr)
                Fail("属性 " + d.property + " 引用的 \"" + d.target + "\" 不是" + what);
            try {
                // The setter applies its own rules: a band named as its own controller is refused
                // there and reported with its line.
                d.assign(target);
            } catch (const ERaveError &e) {
                Fail(e.what());
            }
        }
    }

    std::string source_;
    TRaveProjectManager &manager_;
    // Kept in document order, so the first bad reference is the one reported.
    std::vector<Deferred> deferred_;
    int line_ = 0;
};

void LoadDocument(const char *bytes, size_t size, const std::string &source, TRaveProjectManager &manager)
{
    // An explicit context is used because it keeps the parser's last error, from which the message
    // below takes its line and text.
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> ctxt(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!ctxt) throw ERaveTemplateError("模板文件 \"" + source + "\"：内存不足");
    // No network access and no entity expansion: templates come from users.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), bytes, static_cast<int>(size), nullptr, nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc == nullptr) {
        const xmlError *error = &ctxt->lastError;
        std::string message = error->message != nullptr ? Trim(fromUtf8(error->message)) : "格式错误";
        throw ERaveTemplateError("模板文件 \"" + source + "\" 第 " + std::to_string(error->line) +
                                 " 行：不是格式正确的 XML（" + message + "）");
    }
    // Frees the tree on every way out, including the exceptions thrown while loading.
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> guard(doc, xmlFreeDoc);
    // A template has no use for a DTD; refusing one keeps entity tricks out.
    if (doc->intSubset != nullptr || doc->extSubset != nullptr)
        throw ERaveTemplateError("模板文件 \"" + source + "\"：不能含有文档类型定义（DOCTYPE）");
    Loader loader(source, manager);
    loader.Load(xmlDocGetRootElement(doc));
}

// ---- saving

class AttributeList : public TRaveWriter {
public:
    // Collects the pairs instead of writing them at once, so that Saver can compare them with the
    // defaults first.
    void Write(std::string_view name, std::string_view gbkValue) override
    {
        items.emplace_back(std::string(name), std::string(gbkValue));
    }
    std::vector<std::pair<std::string, std::string>> items;
};

class Saver {
public:
    explicit Saver(xmlDocPtr doc) : doc_(doc) {}

    void Component(xmlNodePtr parentNode, const TRaveComponent &c)
    {
        std::string element = ElementName(c);
        // The new node belongs to the document as soon as it is linked in, so it needs no release
        // of its own.
        xmlNodePtr node = xmlNewChild(parentNode, nullptr, BAD_CAST element.c_str(), nullptr);
        AttributeList attrs;
        c.WriteProperties(attrs);
        const auto &defaults = Defaults(element);
        for (const auto &[name, value] : attrs.items) {
            // A new region reports Columns as "1", so a region with one column has no such
            // attribute, while one with three has. Name is written even if it equals the default.
            if (name != "Name" && defaults.count({name, value}) != 0) continue;
            // libxml2 expects UTF-8, and xmlNewProp takes the plain value; special characters are
            // escaped when the document is written out.
            xmlNewProp(node, BAD_CAST name.c_str(), BAD_CAST toUtf8(value).c_str());
        }
        // Children: fields of a data view, pages of a report, the parent tree on a page.
        if (dynamic_cast<const TRaveReport *>(&c) != nullptr || dynamic_cast<const TRaveDataView *>(&c) != nullptr) {
            // Pages have no parent set by the loader, so a report has to be followed through what
            // it owns.
            for (TRaveComponent *owned : c.Components()) Component(node, *owned);
        } else {
            // On a page the parent tree is followed instead. The page owns nested components
            // directly, so following ownership would flatten the nesting that Element restores on
            // loading.
            for (TRaveComponent *child : c.Children()) Component(node, *child);
        }
    }

private:
    // Attributes of a new component of the element's class; equal values are not written.
    const std::set<std::pair<std::string, std::string>> &Defaults(const std::string &element)
    {
        // Filled once per element name and then reused, since a template may hold many components
        // of one class.
        auto found = defaults_.find(element);
        if (found != defaults_.end()) return found->second;
        std::set<std::pair<std::string, std::string>> values;
        if (const ClassEntry *entry = FindClass(element)) {
            // A throwaway object without an owner shows what its constructor sets, so the defaults
            // need no second list here.
            std::unique_ptr<TRaveComponent> prototype(entry->create(nullptr));
            AttributeList attrs;
            prototype->WriteProperties(attrs);
            for (auto &item : attrs.items) values.insert(item);
        }
        return defaults_.emplace(element, std::move(values)).first->second;
    }

    xmlDocPtr doc_;
    std::unordered_map<std::string, std::set<std::pair<std::string, std::string>>> defaults_;
};

std::string SaveDocument(const TRaveProjectManager &manager)
{
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(xmlNewDoc(BAD_CAST "1.0"), xmlFreeDoc);
    xmlNodePtr root = xmlNewNode(nullptr, BAD_CAST kRootElement);
    // The document now owns the root and frees it with the rest.
    xmlDocSetRootElement(doc.get(), root);
    xmlNewProp(root, BAD_CAST "Version", BAD_CAST kVersion);
    Saver saver(doc.get());
    for (TRaveComponent *c : manager.Components()) {
        if (FindClass(ElementName(*c)) == nullptr) continue;   // only the pack's project items
        saver.Component(root, *c);
    }
    xmlChar *text = nullptr;
    int size = 0;
    // The last argument asks for indentation, which the loader skips as white space. The buffer
    // comes from libxml2 and is released after copying.
    xmlDocDumpFormatMemoryEnc(doc.get(), &text, &size, "UTF-8", 1);
    std::string out(reinterpret_cast<const char *>(text), static_cast<size_t>(size));
    xmlFree(text);
    return out;
}

} // namespace

void LoadTemplateText(std::string_view xml, const std::string &sourceName, TRaveProjectManager &manager)
{
    LoadDocument(xml.data(), xml.size(), sourceName, manager);
}

void LoadTemplateFile(const std::string &fileName, TRaveProjectManager &manager)
{
    std::string bytes, error;
    if (!classlib::ReadRegularFile(fileName, classlib::MaxTemplateFileSize, bytes, error))
        throw ERaveTemplateError("无法打开模板文件 \"" + fileName + "\"：" + error);
    // An empty file gets a message of its own instead of the parser's.
    if (bytes.empty()) throw ERaveTemplateError("模板文件 \"" + fileName + "\" 是空文件");
    LoadDocument(bytes.data(), bytes.size(), fileName, manager);
}

std::string SaveTemplateText(const TRaveProjectManager &manager) { return SaveDocument(manager); }

void SaveTemplateFile(const std::string &fileName, const TRaveProjectManager &manager)
{
    // The text is complete before the file is opened, because opening truncates it: a failure
    // while building the XML leaves the old file untouched.
    std::string text = SaveDocument(manager);
    QFile file(classlib::toQString(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
        throw ERaveTemplateError("无法写入模板文件 \"" + fileName + "\"：" +
                                 classlib::fromQString(file.errorString()));
}

// ---- writer and reader helpers

void TRaveWriter::WriteDouble(std::string_view name, double value)
{
    char buf[64];
    // Gives the shortest text that reads back as the same double and ignores the locale: 2.0
    // becomes "2" and 0.1 stays "0.1". Equal values thus give equal text, on which the comparison
    // with the defaults relies.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    Write(name, std::string_view(buf, ec == std::errc() ? static_cast<size_t>(end - buf) : 0));
}

void TRaveWriter::WriteInt(std::string_view name, int64_t value) { Write(name, std::to_string(value)); }

void TRaveWriter::WriteBool(std::string_view name, bool value) { Write(name, value ? "True" : "False"); }

void TRaveWriter::WriteRef(std::string_view name, const TRaveComponent *target)
{
    // No target, or one without a name, writes no attribute, and loading then leaves the reference
    // unset.
    if (target != nullptr && !target->Name().empty()) Write(name, target->Name());
}

void TRaveWriter::WriteFont(std::string_view prefix, const TRaveFont &font)
{
    std::string p(prefix);
    Write(p + "Name", font.Name());
    WriteDouble(p + "Size", font.Size());
    std::string styles;
    for (int i = 0; i < 4; ++i) {
        // Style 5 (1 + 4) gives "fsBold,fsUnderline".
        if (font.Style() & (1 << i)) styles += (styles.empty() ? "" : ",") + std::string(kStyleWords[i]);
    }
    Write(p + "Style", styles);
    WriteInt(p + "Color", font.Color());
    WriteInt(p + "Charset", font.Charset());
    // The remainder keeps the index within the three words.
    Write(p + "Pitch", kPitchWords[font.Pitch() % 3]);
}

bool TRaveReader::ReadFont(std::string_view prefix, std::string_view name, const std::string &value,
                           TRaveFont &font)
{
    // False means that the attribute is not one of this font's, so the caller can go on trying its
    // other properties. With the prefix "Font", "FontSize" leaves the key "Size".
    if (name.substr(0, prefix.size()) != prefix) return false;
    std::string_view key = name.substr(prefix.size());
    if (key == "Name") {
        std::string face = Trim(value);
        if (face.empty()) Fail("属性 " + std::string(name) + " 不能为空");
        font.SetName(face);
    } else if (key == "Size") {
        double size = ToDouble(name, value);
        // Zero is refused and 1000 is still allowed.
        if (!(size > 0 && size <= 1000)) Fail("属性 " + std::string(name) + " 的值 \"" + value + "\" 超出 0..1000");
        font.SetSize(size);
    } else if (key == "Style") {
        font.SetStyle(static_cast<TFontStyles>(
            ToSet(name, value, {kStyleWords[0], kStyleWords[1], kStyleWords[2], kStyleWords[3]})));
    } else if (key == "Color") {
        font.SetColor(ToColor(name, value));
    } else if (key == "Charset") {
        int64_t v = ToInt(name, value);
        // Tested before the cast, which would otherwise turn 256 into 0.
        if (v < 0 || v > 255) Fail("属性 " + std::string(name) + " 的值 \"" + value + "\" 超出 0..255");
        font.SetCharset(static_cast<uint8_t>(v));
    } else if (key == "Pitch") {
        font.SetPitch(static_cast<TFontPitch>(ToEnum(name, value, {kPitchWords[0], kPitchWords[1], kPitchWords[2]})));
    } else {
        // The prefix fits but the rest is no font property, so this too counts as not handled.
        return false;
    }
    return true;
}

} // namespace quillmark::pack
