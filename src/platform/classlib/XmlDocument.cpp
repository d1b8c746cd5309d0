/*
 * Parses XML bytes into a libxml2 tree, lets callers read and edit it through TXmlNode wrappers,
 * and writes it back with the mark, declaration and line ends noted at load. Texts cross a GBK to
 * UTF-8 boundary here: callers see GBK, libxml2 holds UTF-8. The document owns the tree, the
 * wrappers and the nodes cut out of the tree, so a TXmlNode pointer is valid until Close, which a
 * new load also calls. Each libxml2 node points back to its wrapper through _private, and a
 * wrapper caches its child lists until an edit invalidates them. Saving serialises to memory
 * first, then replaces the target file by a rename.
 */
#include "classlib/XmlDocument.h"

#include "classlib/Errors.h"
#include "classlib/Gbk.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace quillmark::classlib {

namespace {

// Entity text that one document may expand to in total; a configuration never comes near it.
constexpr size_t kMaxEntityExpansion = 4u << 20;
// Bounds the recursion of EntitySize. A reference in the tree starts at depth 0, so a chain of 33
// nested entities is measured and a 34th level is refused.
constexpr int kMaxEntityDepth = 32;

// Borrows the string's buffer, so the result must not outlive the string. A temporary argument
// lasts until the end of the full expression, which covers a direct libxml2 call.
const xmlChar *X(const std::string &s) { return reinterpret_cast<const xmlChar *>(s.c_str()); }

// Null becomes an empty string; libxml2 returns null for an attribute without content, for
// example.
std::string FromXml(const xmlChar *s)
{
    return s ? fromUtf8(reinterpret_cast<const char *>(s)) : std::string();
}

// Takes ownership of a string that libxml2 allocated.
std::string TakeXml(xmlChar *s)
{
    std::string out = FromXml(s);
    if (s)
        xmlFree(s);
    return out;
}

// File names are GBK inside the library; the file system holds UTF-8 names.
std::string NativePath(const std::string &gbk) { return toUtf8(gbk); }

bool IsXmlBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Null counts as blank, since a node may have no content at all.
bool IsBlankText(const xmlChar *s)
{
    if (!s)
        return true;
    for (; *s; ++s)
        if (!IsXmlBlank(*s))
            return false;
    return true;
}

// Parser setup must happen once before other libxml2 use; the constructors of TXmlDocument all
// pass through here.
void EnsureLibxml()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

void SilentGeneric(void *, const char *, ...) {}
// Dropping the report loses nothing for the caller: the parser context keeps its last error, and
// LoadFromXml builds its message from that.
void SilentStructured(void *, xmlErrorPtr) {}

// Keeps libxml2 from printing to stderr while we parse or save; restores what was set before.
class QuietErrors {
public:
    // The initialisers read the current handlers before the body replaces them; the destructor
    // needs those values. Both kinds are swapped because libxml2 reports through either one.
    QuietErrors()
        : generic_(xmlGenericError), genericCtx_(xmlGenericErrorContext),
          structured_(xmlStructuredError), structuredCtx_(xmlStructuredErrorContext)
    {
        xmlSetGenericErrorFunc(nullptr, SilentGeneric);
        xmlSetStructuredErrorFunc(nullptr, SilentStructured);
    }
    ~QuietErrors()
    {
        xmlSetGenericErrorFunc(genericCtx_, generic_);
        xmlSetStructuredErrorFunc(structuredCtx_, structured_);
    }

private:
    xmlGenericErrorFunc generic_;
    void *genericCtx_;
    xmlStructuredErrorFunc structured_;
    void *structuredCtx_;
};

// A null input tells libxml2 that the resource could not be loaded, so no file or network address
// is opened.
xmlParserInputPtr RefuseExternal(const char *, const char *, xmlParserCtxtPtr)
{
    return nullptr;
}

// Refuses every external resource during one parse (the loader is process-wide in libxml2;
// everything runs on the GUI thread).
class NoExternalLoads {
public:
    NoExternalLoads() : previous_(xmlGetExternalEntityLoader())
    {
        xmlSetExternalEntityLoader(RefuseExternal);
    }
    ~NoExternalLoads() { xmlSetExternalEntityLoader(previous_); }

private:
    xmlExternalEntityLoader previous_;
};

// Counts what the entity references of a document expand to and refuses a bomb.
class EntityBudget {
public:
    // The document is borrowed and must outlive the budget. Totals and remembered sizes belong to
    // one document, so each load makes a new budget.
    explicit EntityBudget(xmlDocPtr doc) : doc_(doc) {}

    // False when the document's references would expand beyond the bound.
    bool CheckTree(xmlNodePtr node)
    {
        for (xmlNodePtr n = node; n; n = n->next) {
            if (n->type == XML_ENTITY_REF_NODE) {
                // Every occurrence counts in full, though its entity is measured once. With an
                // entity of 1,048,576 bytes, four references reach exactly 4,194,304 and pass; the
                // fifth is refused.
                if (!Add(EntitySize(n->name, 0)))
                    return false;
                // The children of a reference lead to the entity's declaration, not to content of
                // this tree, so they must not be walked here.
                continue;
            }
            // Attribute values are node lists too and can hold references, so they draw on the
            // same total.
            if (n->type == XML_ELEMENT_NODE)
                for (xmlAttrPtr a = n->properties; a; a = a->next)
                    if (!CheckTree(a->children))
                        return false;
            if (n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE)
                if (!CheckTree(n->children))
                    return false;
        }
        return true;
    }

private:
    // Stands both for a size over the bound and for an entity still being measured.
    static constexpr size_t kTooBig = SIZE_MAX;

    bool Add(size_t size)
    {
        // kTooBig is tested first because adding SIZE_MAX to total_ would wrap round to a small
        // number and pass.
        if (size == kTooBig || total_ + size > kMaxEntityExpansion)
            return false;
        total_ += size;
        return true;
    }

    // Gives the expanded size of one entity in UTF-8 bytes, remembering it so that nested
    // references do not repeat the work. An undeclared name expands to nothing and counts as 0.
    size_t EntitySize(const xmlChar *name, int depth)
    {
        xmlEntityPtr ent = xmlGetDocEntity(doc_, name);
        if (!ent)
            return 0;
        auto found = sizes_.find(ent);
        if (found != sizes_.end())
            return found->second; // kTooBig while in progress: a loop
        if (depth > kMaxEntityDepth)
            return kTooBig;
        // The mark must be set before descending. If a refers to b and b back to a, measuring b
        // finds a marked, so b and then a are stored as kTooBig instead of recursing without end.
        sizes_[ent] = kTooBig;
        size_t size = NodeListSize(ent->children, depth + 1);
        sizes_[ent] = size;
        return size;
    }

    // Adds up text, nested entities and attribute values of a sibling list. If a has 10 bytes and
    // each further entity names the previous one ten times, sizes run 10, 100, 1000 and so on; the
    // seventh would be 10,000,000 and gives kTooBig.
    size_t NodeListSize(xmlNodePtr node, int depth)
    {
        size_t size = 0;
        for (xmlNodePtr n = node; n; n = n->next) {
            size_t part = 0;
            if (n->type == XML_ENTITY_REF_NODE)
                part = EntitySize(n->name, depth);
            else if (n->type == XML_ELEMENT_NODE) {
                part = NodeListSize(n->children, depth);
                for (xmlAttrPtr a = n->properties; a && part != kTooBig; a = a->next) {
                    size_t attr = NodeListSize(a->children, depth);
                    part = attr == kTooBig ? kTooBig : part + attr;
                }
            } else if (n->content)
                part = static_cast<size_t>(xmlStrlen(n->content));
            // Stopping at the bound keeps the running sum small, so the addition cannot overflow.
            if (part == kTooBig || size + part > kMaxEntityExpansion)
                return kTooBig;
            size += part;
        }
        return size;
    }

    xmlDocPtr doc_;
    size_t total_ = 0;
    std::unordered_map<xmlEntityPtr, size_t> sizes_;
};

// Characters that XML 1.0 cannot carry, even escaped.
bool HasForbiddenChar(const std::string &utf8)
{
    // A byte test works on UTF-8 because the bytes of a multi-byte character are all 0x80 or
    // above. A zero byte is refused too, which would otherwise end the text early in libxml2.
    for (unsigned char c : utf8)
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return true;
    return false;
}

// Puts n before ref, or at the end when ref is null. n must not be linked anywhere yet and ref
// must be a child of parent. The wrapper's child cache is not touched, so callers invalidate it
// themselves.
void LinkBefore(xmlNodePtr parent, xmlNodePtr ref, xmlNodePtr n)
{
    // Linked by hand: xmlAddChild and its siblings merge adjacent text nodes and free one.
    n->parent = parent;
    n->doc = parent->doc;
    if (!ref) {
        n->prev = parent->last;
        n->next = nullptr;
        if (parent->last)
            parent->last->next = n;
        else
            parent->children = n;
        parent->last = n;
    } else {
        n->next = ref;
        n->prev = ref->prev;
        if (ref->prev)
            ref->prev->next = n;
        else
            parent->children = n;
        ref->prev = n;
    }
}

// The text is taken literally, with no reading of "&" as a reference. The new node has no owner
// until the caller links it.
xmlNodePtr NewText(xmlDocPtr doc, const std::string &utf8)
{
    xmlNodePtr t = xmlNewDocText(doc, X(utf8));
    if (!t)
        throw EXmlError("Out of memory while building an XML node");
    return t;
}

// Gives the name as written, "prefix:name", or the bare name when the namespace is a default one
// without prefix. Lookups therefore go by prefix, not by namespace address.
std::string QualifiedName(const xmlNs *ns, const xmlChar *name)
{
    std::string out;
    if (ns && ns->prefix) {
        out = reinterpret_cast<const char *>(ns->prefix);
        out += ':';
    }
    if (name)
        out += reinterpret_cast<const char *>(name);
    return out;
}

// Compares full written names, case included, so "id" does not find "x:id".
xmlAttrPtr FindAttr(xmlNodePtr node, const std::string &utf8Name)
{
    if (node->type != XML_ELEMENT_NODE)
        return nullptr;
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (QualifiedName(a->ns, a->name) == utf8Name)
            return a;
    return nullptr;
}

// Tells whether a line feed is a single byte in this encoding, which the line-end conversion in
// SaveToXml depends on. An empty name counts as compatible because such a document is written as
// UTF-8.
bool IsAsciiCompatible(const std::string &encoding)
{
    std::string e = AsciiUpper(encoding);
    return e.rfind("UTF-16", 0) != 0 && e.rfind("UTF16", 0) != 0 && e.rfind("UCS", 0) != 0 &&
           e.rfind("UTF-32", 0) != 0 && e.rfind("UTF32", 0) != 0;
}

// Must be called straight after the failing call, before another one changes errno.
std::string Errno() { return std::strerror(errno); }

} // namespace

// ---------------------------------------------------------------------------------------------
// TXmlNode

TXmlNodeType TXmlNode::NodeType() const
{
    switch (node_->type) {
    case XML_ELEMENT_NODE:
        return TXmlNodeType::Element;
    case XML_TEXT_NODE:
        return TXmlNodeType::Text;
    case XML_CDATA_SECTION_NODE:
        return TXmlNodeType::CData;
    case XML_COMMENT_NODE:
        return TXmlNodeType::Comment;
    case XML_PI_NODE:
        return TXmlNodeType::ProcessingInstruction;
    case XML_ENTITY_REF_NODE:
        return TXmlNodeType::EntityReference;
    default:
        return TXmlNodeType::Other;
    }
}

std::string TXmlNode::NodeName() const
{
    switch (node_->type) {
    case XML_TEXT_NODE:
        return "#text";
    case XML_CDATA_SECTION_NODE:
        return "#cdata-section";
    case XML_COMMENT_NODE:
        return "#comment";
    case XML_ELEMENT_NODE:
        return fromUtf8(QualifiedName(node_->ns, node_->name));
    // For a processing instruction this is its target, for an entity reference the entity's name.
    default:
        return FromXml(node_->name);
    }
}

TXmlNode *TXmlNode::ParentNode() const
{
    // The root element's parent is the document node, so the root reports null, as does a node
    // that SetText has cut out.
    xmlNodePtr p = node_->parent;
    if (!p || p->type != XML_ELEMENT_NODE)
        return nullptr;
    return doc_->Wrap(p);
}

bool TXmlNode::HasAttribute(std::string_view name) const
{
    return FindAttr(node_, toUtf8(name)) != nullptr;
}

std::string TXmlNode::Attribute(std::string_view name) const
{
    // A missing attribute and an empty one look alike here; FindAttribute tells them apart.
    return FindAttribute(name).value_or(std::string());
}

std::optional<std::string> TXmlNode::FindAttribute(std::string_view name) const
{
    xmlAttrPtr a = FindAttr(node_, toUtf8(name));
    if (!a)
        return std::nullopt;
    // The argument 1 replaces entity references by their text. This is where references really
    // expand, which is why LoadFromXml measures them beforehand.
    return TakeXml(xmlNodeListGetString(node_->doc, a->children, 1));
}

std::vector<std::pair<std::string, std::string>> TXmlNode::Attributes() const
{
    std::vector<std::pair<std::string, std::string>> out;
    if (node_->type != XML_ELEMENT_NODE)
        return out;
    for (xmlAttrPtr a = node_->properties; a; a = a->next)
        out.emplace_back(fromUtf8(QualifiedName(a->ns, a->name)),
                         TakeXml(xmlNodeListGetString(node_->doc, a->children, 1)));
    return out;
}

void TXmlNode::SetAttribute(std::string_view name, std::string_view value)
{
    if (node_->type != XML_ELEMENT_NODE)
        doc_->Fail("an attribute can only be set on an element");
    const std::string utf8Name = toUtf8(name);
    // The 0 allows no blanks around the name. A prefix with one colon is accepted.
    if (utf8Name.empty() || xmlValidateQName(X(utf8Name), 0) != 0)
        doc_->Fail("'" + std::string(name) + "' is not a valid attribute name");
    const std::string utf8Value = toUtf8(value);
    if (HasForbiddenChar(utf8Value))
        doc_->Fail("the value of attribute '" + std::string(name) +
                   "' holds a character that XML cannot carry");
    xmlAttrPtr done;
    xmlAttrPtr existing = FindAttr(node_, utf8Name);
    // An attribute that already has a namespace is rewritten within it, so "x:id" is passed as
    // namespace x and name "id" and keeps its binding.
    if (existing && existing->ns)
        done = xmlSetNsProp(node_, existing->ns, existing->name, X(utf8Value));
    else
        done = xmlSetProp(node_, X(utf8Name), X(utf8Value));
    if (!done)
        doc_->Fail("attribute '" + std::string(name) + "' could not be set");
}

// Builds both cached lists in one pass: the visible children and, among them, the elements. Blank
// text is left out but stays in the tree, so the layout survives saving. An element holding a line
// break, b and another line break has three libxml2 children but one visible child.
const std::vector<xmlNodePtr> &TXmlNode::VisibleChildren() const
{
    if (!childrenValid_) {
        children_.clear();
        elements_.clear();
        // Only elements hold children; an entity reference's "children" is its declaration.
        xmlNodePtr first = node_->type == XML_ELEMENT_NODE ? node_->children : nullptr;
        for (xmlNodePtr c = first; c; c = c->next) {
            switch (c->type) {
            case XML_TEXT_NODE:
                if (!IsBlankText(c->content))
                    children_.push_back(c);
                break;
            case XML_ELEMENT_NODE:
                children_.push_back(c);
                elements_.push_back(c);
                break;
            // These count as children even when their content is blank; the blank test above
            // applies to plain text alone.
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE:
            case XML_ENTITY_REF_NODE:
                children_.push_back(c);
                break;
            default:
                break;
            }
        }
        childrenValid_ = true;
    }
    return children_;
}

int TXmlNode::ChildCount() const { return static_cast<int>(VisibleChildren().size()); }

// The index counts visible children of every kind, while Element counts elements. In an element
// holding the text "hi" and then b, Child(1) and Element(0) return the same wrapper.
TXmlNode *TXmlNode::Child(int index) const
{
    const auto &children = VisibleChildren();
    if (index < 0 || index >= static_cast<int>(children.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return doc_->Wrap(children[static_cast<size_t>(index)]);
}

std::vector<TXmlNode *> TXmlNode::ChildNodes() const
{
    std::vector<TXmlNode *> out;
    for (xmlNodePtr c : VisibleChildren())
        out.push_back(doc_->Wrap(c));
    return out;
}

int TXmlNode::ElementCount() const
{
    // Called for its side effect: it fills elements_ if the cache is stale.
    VisibleChildren();
    return static_cast<int>(elements_.size());
}

TXmlNode *TXmlNode::Element(int index) const
{
    VisibleChildren();
    if (index < 0 || index >= static_cast<int>(elements_.size()))
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    return doc_->Wrap(elements_[static_cast<size_t>(index)]);
}

std::vector<TXmlNode *> TXmlNode::ChildElements() const
{
    VisibleChildren();
    // The result is a separate list, so a caller may add children to this node while walking it.
    std::vector<TXmlNode *> out;
    out.reserve(elements_.size());
    for (xmlNodePtr c : elements_)
        out.push_back(doc_->Wrap(c));
    return out;
}

TXmlNode *TXmlNode::FindChild(std::string_view name) const
{
    const std::string utf8Name = toUtf8(name);
    VisibleChildren();
    // Looks at direct children alone and returns the first match in document order.
    for (xmlNodePtr c : elements_)
        if (QualifiedName(c->ns, c->name) == utf8Name)
            return doc_->Wrap(c);
    return nullptr;
}

// Applies the same test as SetText, so a caller can ask beforehand instead of catching EXmlError.
bool TXmlNode::CanHoldText(std::string_view text) { return !HasForbiddenChar(toUtf8(text)); }

// For an element this joins the text of all its descendants, including the blank layout text that
// ChildNodes hides.
std::string TXmlNode::Text() const { return TakeXml(xmlNodeGetContent(node_)); }

// Content that the node kind cannot carry is refused before anything changes. An element loses its
// whole content in favour of one text node; other kinds get their content replaced in place.
void TXmlNode::SetText(std::string_view text)
{
    const std::string utf8 = toUtf8(text);
    if (HasForbiddenChar(utf8))
        doc_->Fail("the text of '" + NodeName() + "' holds a character that XML cannot carry");
    switch (node_->type) {
    case XML_ELEMENT_NODE: {
        // The old children are unlinked but not freed, since wrappers already handed out may still
        // point at them; Close frees them. Unlinking moves node_->children on, which ends the
        // loop.
        while (xmlNodePtr c = node_->children) {
            xmlUnlinkNode(c);
            doc_->Detach(c);
        }
        // Empty text leaves the element with no child at all. NewText is used because
        // xmlNodeSetContent would parse an element's text, and "A & B" would not survive that.
        if (!utf8.empty())
            LinkBefore(node_, nullptr, NewText(node_->doc, utf8));
        InvalidateChildren();
        return;
    }
    case XML_COMMENT_NODE:
        // Nothing can be escaped inside a comment, so such text has to be refused: "a-b" passes,
        // "a--b" and "a-" do not.
        if (utf8.find("--") != std::string::npos || (!utf8.empty() && utf8.back() == '-'))
            doc_->Fail("a comment cannot hold \"--\" or end with \"-\"");
        break;
    case XML_CDATA_SECTION_NODE:
        if (utf8.find("]]>") != std::string::npos)
            doc_->Fail("a CDATA section cannot hold \"]]>\"");
        break;
    case XML_PI_NODE:
        if (utf8.find("?>") != std::string::npos)
            doc_->Fail("a processing instruction cannot hold \"?>\"");
        break;
    // No check is needed, because markup characters in plain text are escaped when the document is
    // written.
    case XML_TEXT_NODE:
        break;
    default:
        doc_->Fail("the text of '" + NodeName() + "' cannot be set");
    }
    xmlNodeSetContent(node_, X(utf8));
    // A text that turns blank or stops being blank leaves or enters the parent's visible list. A
    // parent without a wrapper has no cache to drop.
    if (node_->parent && node_->parent->_private)
        static_cast<TXmlNode *>(node_->parent->_private)->InvalidateChildren();
}

TXmlNode *TXmlNode::AddChild(std::string_view name)
{
    if (node_->type != XML_ELEMENT_NODE)
        doc_->Fail("a child element can only be added to an element");
    const std::string utf8Name = toUtf8(name);
    if (utf8Name.empty() || xmlValidateQName(X(utf8Name), 0) != 0)
        doc_->Fail("'" + std::string(name) + "' is not a valid element name");
    xmlDocPtr doc = node_->doc;
    // No namespace is looked up: "x:b" is stored whole as the name, which QualifiedName gives back
    // unchanged, so FindChild still finds it.
    xmlNodePtr child = xmlNewDocNode(doc, nullptr, X(utf8Name), nullptr);
    if (!child)
        doc_->Fail("out of memory");
    if (!doc_->AutoIndent()) {
        LinkBefore(node_, nullptr, child);
    } else {
        // Counts the element ancestors of the parent, so the root has depth 0. For a parent at
        // depth 1 the child is indented by 4 spaces and the closing tag by 2.
        int depth = 0;
        for (xmlNodePtr p = node_->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent)
            ++depth;
        const std::string inner = "\n" + std::string(2 * (depth + 1), ' ');
        xmlNodePtr last = node_->last;
        if (last && last->type == XML_TEXT_NODE && IsBlankText(last->content)) {
            // The parent's closing tag already sits on a line of its own: keep it there.
            LinkBefore(node_, last, child);
            // Goes before the child just linked, giving the order indent, child, old closing line
            // break.
            LinkBefore(node_, child, NewText(doc, inner));
        } else {
            // The parent is empty or ends in something other than blank text, so it gets the
            // child's indent, the child and a line break for its own closing tag.
            LinkBefore(node_, nullptr, NewText(doc, inner));
            LinkBefore(node_, nullptr, child);
            LinkBefore(node_, nullptr, NewText(doc, "\n" + std::string(2 * depth, ' ')));
        }
    }
    InvalidateChildren();
    return doc_->Wrap(child);
}

// ---------------------------------------------------------------------------------------------
// TXmlDocument

TXmlDocument::TXmlDocument() { EnsureLibxml(); }

// Because the delegated constructor has finished by then, the destructor still runs if loading
// throws.
TXmlDocument::TXmlDocument(const std::string &fileName) : TXmlDocument()
{
    LoadFromFile(fileName);
}

TXmlDocument::~TXmlDocument() { Close(); }

// Always throws, and callers rely on that: the code after a Fail call assumes the checked
// condition holds.
void TXmlDocument::Fail(const std::string &what) const
{
    throw EXmlError("XML document '" + sourceName_ + "': " + what);
}

void TXmlDocument::Close()
{
    // Detached nodes go before the document, because freeing a node consults its document's string
    // dictionary. The wrappers go last, and every TXmlNode pointer handed out is invalid from then
    // on.
    for (xmlNodePtr n : detached_)
        xmlFreeNode(n);
    detached_.clear();
    if (doc_)
        xmlFreeDoc(doc_);
    doc_ = nullptr;
    nodes_.clear();
}

TXmlNode *TXmlDocument::Wrap(xmlNodePtr node)
{
    if (!node)
        return nullptr;
    // One node has one wrapper for as long as the document lives, so wrapper pointers can be
    // compared and child caches are not duplicated.
    if (node->_private)
        return static_cast<TXmlNode *>(node->_private);
    nodes_.push_back(std::unique_ptr<TXmlNode>(new TXmlNode(this, node)));
    node->_private = nodes_.back().get();
    return nodes_.back().get();
}

// The node must already be unlinked; one still in the tree would be freed twice by Close.
void TXmlDocument::Detach(xmlNodePtr node) { detached_.push_back(node); }

void TXmlDocument::LoadFromFile(const std::string &fileName, size_t maxSize)
{
    Close();
    fileName_ = fileName;
    sourceName_ = fileName;
    // Parsed from the bytes read here, so libxml2 never opens the path itself.
    std::string bytes, error;
    if (!ReadRegularFile(fileName, maxSize, bytes, error))
        throw EXmlError("Cannot read XML file '" + fileName + "': " + error);
    LoadFromXml(bytes, fileName);
    // LoadFromXml clears the file name, so it is set again here, which happens only after a
    // successful parse.
    fileName_ = fileName;
}

void TXmlDocument::LoadFromXml(std::string_view bytes, const std::string &name)
{
    // The old document is dropped first, so a failed load leaves no document rather than the
    // previous one.
    Close();
    fileName_.clear();
    sourceName_ = name;
    hadBom_ = bytes.substr(0, 3) == "\xEF\xBB\xBF";
    std::string_view body = bytes.substr(hadBom_ ? 3 : 0);
    const size_t firstLf = body.find('\n');
    // The first line feed decides for the whole text: input with mixed line ends that starts with
    // CR LF is saved with CR LF throughout. The test for a position above 0 guards the look at the
    // byte before.
    crlf_ = firstLf != std::string_view::npos && firstLf > 0 && body[firstLf - 1] == '\r';
    // The blank after the fifth character matters: a stylesheet instruction begins with the same
    // five characters but is no declaration.
    hadDeclaration_ = body.substr(0, 5) == "<?xml" && body.size() > 5 &&
                      IsXmlBlank(static_cast<unsigned char>(body[5]));

    bool blank = true;
    for (char c : body)
        if (!IsXmlBlank(static_cast<unsigned char>(c))) {
            blank = false;
            break;
        }
    // libxml2 refuses empty input, so blank bytes become a document without a root, for which
    // DocumentElement returns null.
    if (blank) {
        doc_ = xmlNewDoc(X("1.0"));
        if (!doc_)
            throw EXmlError("Out of memory while loading '" + name + "'");
        return;
    }
    // The parser takes the length as an int, so a larger size must not reach the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX))
        throw EXmlError("XML file '" + name + "' is too large");

    // Both guards restore the previous handlers on every way out, including the throws below.
    QuietErrors quiet;
    NoExternalLoads noExternal;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        throw EXmlError("Out of memory while loading '" + name + "'");
    // No XML_PARSE_NOENT (entities stay references), no DTD loading, no XML_PARSE_HUGE.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    // Serves as the document's name inside libxml2; the content comes from the bytes in memory.
    const std::string url = NativePath(name);
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()),
                                      url.c_str(), nullptr, options);
    if (!doc || !ctxt->wellFormed) {
        std::string detail = "not well-formed";
        // The error belongs to the parser context, so its text is copied before the context is
        // freed. libxml2 ends its messages with a line break, which is trimmed so the text fits
        // inside the parentheses.
        if (xmlErrorPtr err = xmlCtxtGetLastError(ctxt); err && err->message) {
            detail = fromUtf8(err->message);
            while (!detail.empty() && IsXmlBlank(static_cast<unsigned char>(detail.back())))
                detail.pop_back();
            if (err->line > 0)
                detail = "line " + std::to_string(err->line) + ": " + detail;
        }
        if (doc)
            xmlFreeDoc(doc);
        xmlFreeParserCtxt(ctxt);
        throw EXmlError("XML file '" + name + "' is not well-formed XML (" + detail + ")");
    }
    xmlFreeParserCtxt(ctxt);
    EntityBudget budget(doc);
    // Checked before doc_ is set, so no node of a refused document can be reached and expanded.
    if (!budget.CheckTree(doc->children)) {
        xmlFreeDoc(doc);
        throw EXmlError("XML file '" + name + "' is refused: its entities expand too far");
    }
    doc_ = doc;
}

std::string TXmlDocument::Encoding() const
{
    return doc_ && doc_->encoding ? FromXml(doc_->encoding) : std::string();
}

TXmlNode *TXmlDocument::DocumentElement()
{
    return doc_ ? Wrap(xmlDocGetRootElement(doc_)) : nullptr;
}

std::string TXmlDocument::SaveToXml() const
{
    if (!doc_)
        Fail("no document is loaded");
    QuietErrors quiet;
    const std::string encoding =
        doc_->encoding ? reinterpret_cast<const char *>(doc_->encoding) : "";
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        Fail("out of memory");
    // Without an encoding libxml2 would write every non-ASCII character as a reference.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding.empty() ? "UTF-8" : encoding.c_str(),
                                          hadDeclaration_ ? 0 : XML_SAVE_NO_DECL);
    if (!save) {
        xmlBufferFree(buffer);
        Fail("cannot write the encoding '" + encoding + "'");
    }
    // Closing flushes the remaining output and frees the save context, so it must run even after a
    // failed write, and the buffer is complete only afterwards. An error can surface at either
    // step.
    long written = xmlSaveDoc(save, doc_);
    int closed = xmlSaveClose(save);
    if (written < 0 || closed < 0) {
        xmlBufferFree(buffer);
        Fail("the document could not be written in its encoding '" + encoding + "'");
    }
    // The length is passed explicitly because encodings such as UTF-16 contain zero bytes.
    std::string out(reinterpret_cast<const char *>(xmlBufferContent(buffer)),
                    static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    if (encoding.empty() && hadDeclaration_) {
        // The declaration named no encoding and still names none.
        static const std::string named = " encoding=\"UTF-8\"";
        const size_t end = out.find("?>");
        // Requiring the match to lie before the first "?>" limits the removal to the declaration;
        // the same words further down in the document stay.
        const size_t at = out.find(named);
        if (at != std::string::npos && end != std::string::npos && at < end)
            out.erase(at, named.size());
    }
    // The parser turned CR LF into LF on loading, so the carriage returns are put back here. In a
    // two-byte encoding a lone CR byte would shift everything after it, so such output is left
    // alone.
    if (crlf_ && IsAsciiCompatible(encoding)) {
        // Text and attributes carry a carriage return as "&#13;", so every raw LF is a line end.
        std::string converted;
        converted.reserve(out.size() + out.size() / 16);
        for (char c : out) {
            if (c == '\n')
                converted += '\r';
            converted += c;
        }
        out.swap(converted);
    }
    // The mark was three UTF-8 bytes, so it is put back only before UTF-8 output.
    if (hadBom_ && (encoding.empty() || AsciiUpper(encoding) == "UTF-8"))
        out.insert(0, "\xEF\xBB\xBF");
    return out;
}

void TXmlDocument::SaveToFile(const std::string &fileName) const
{
    // Serialising comes first, so a document that cannot be encoded fails before the file system
    // is touched. The bytes then go to a temporary file that is renamed over the target, so a
    // reader finds the old content or the new, not a part.
    const std::string bytes = SaveToXml();
    namespace fs = std::filesystem;
    auto fail = [&](const std::string &why) -> void {
        throw EXmlError("Cannot save XML file '" + fileName + "': " + why);
    };

    fs::path target = NativePath(fileName);
    std::error_code ec;
    // A rename onto a symbolic link would replace the link itself, so the file it leads to becomes
    // the target. If it cannot be resolved, the given path is used.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        fs::path resolved = fs::weakly_canonical(target, ec);
        if (!ec)
            target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // The rename would put an ordinary file in place of a device or pipe, so these are refused.
    if (exists && !S_ISREG(old.st_mode))
        fail("not a regular file");
    // The temporary file must share the target's directory, because a rename does not work across
    // file systems. A bare file name has no parent and means the current directory.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");

    static std::mt19937_64 random{std::random_device{}()};
    std::string temp;
    int fd = -1;
    // O_EXCL makes the open fail when the name is taken, and that failure alone leads to another
    // name. A name has 23 characters: ".qm", 16 hex digits and ".tmp".
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // A short name of its own: one built from the file's name can pass the name limit.
        char name[32];
        std::snprintf(name, sizeof name, ".qm%016llx.tmp",
                      static_cast<unsigned long long>(random()));
        temp = (dir / name).string();
        // 0666 under the umask for a new file; an existing file's mode is copied below.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        fail(Errno());

    std::string error;
    const char *p = bytes.data();
    size_t left = bytes.size();
    // A write may take fewer bytes than asked: of 10000 it may accept 4096, and the next round
    // offers the other 5904. An interrupted call is repeated; another error ends the loop through
    // its condition.
    while (left > 0 && error.empty()) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno != EINTR)
                error = Errno();
            continue;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (error.empty() && exists) {
        // The owner is set before the mode because changing the owner can clear the set-user-ID
        // and set-group-ID bits. A refusal here does not stop the save.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's own files can keep their group; the mode still matters.
        }
        // The mask drops the file type and keeps the permission, set-ID and sticky bits.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            error = Errno();
    }
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (error.empty() && ::fsync(fd) != 0)
        error = Errno();
    // The descriptor is closed even after an earlier error, and the first error is the one
    // reported.
    if (::close(fd) != 0 && error.empty())
        error = Errno();
    if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        error = Errno();
    if (!error.empty()) {
        ::unlink(temp.c_str());
        // The message was stored before the unlink, so the cleanup cannot change the reported
        // reason.
        fail(error);
    }
    // Syncing the directory makes the rename itself durable. The new file is already in place, so
    // a failure here is not reported.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

} // namespace quillmark::classlib
