#pragma once
// The XML document of the class library, over libxml2. Text in and out is GBK; the file keeps
// its own encoding (declared GBK, GB2312, GB18030, UTF-8...; none declared is UTF-8).
//
// Lifetime: every TXmlNode belongs to its TXmlDocument. A TXmlNode* stays valid until the
// document is closed, loaded again or destroyed; nodes are never freed earlier (children that
// SetText replaces are detached from the tree but kept alive until then). Never delete a node.
//
// Child lists leave out text that is only whitespace (it stays in the file as formatting);
// comments, processing instructions, CDATA, entity references and other text are child nodes.
// Rows, columns and entries are counted over the child elements alone (ChildElements).
//
// Safety: no network access, no external entities, no DTD loading; a document whose entity
// references would expand beyond a fixed bound is refused when it is loaded.
//
// All failures raise EXmlError (classlib/Errors.h) with a message naming the file.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classlib/FileUtils.h"

struct _xmlNode;
struct _xmlDoc;

namespace quillmark::classlib {

class TXmlDocument;

enum class TXmlNodeType {
    Element,
    Text,
    CData,
    Comment,
    ProcessingInstruction,
    EntityReference,
    Other,
};

class TXmlNode {
public:
    TXmlNode(const TXmlNode &) = delete;
    TXmlNode &operator=(const TXmlNode &) = delete;

    TXmlDocument &Document() const { return *doc_; }
    TXmlNodeType NodeType() const;
    bool IsElement() const { return NodeType() == TXmlNodeType::Element; }
    // Element name with its prefix; "#text", "#comment", "#cdata-section" for those nodes,
    // the target for a processing instruction.
    std::string NodeName() const;
    // The parent element, or nullptr for the root element.
    TXmlNode *ParentNode() const;

    // Attributes (elements only; other nodes have none). Names compare exactly.
    bool HasAttribute(std::string_view name) const;
    // The attribute's text; empty when there is none.
    std::string Attribute(std::string_view name) const;
    std::optional<std::string> FindAttribute(std::string_view name) const;
    // Name and value of every attribute, in document order.
    std::vector<std::pair<std::string, std::string>> Attributes() const;
    // Adds or replaces an attribute. Raises on a name that is not an XML name and on a value
    // holding a character that XML cannot carry (control characters other than tab and
    // line breaks).
    void SetAttribute(std::string_view name, std::string_view value);

    // Child nodes in document order (see the header comment on whitespace).
    int ChildCount() const;
    // Raises EListError when index is out of range.
    TXmlNode *Child(int index) const;
    std::vector<TXmlNode *> ChildNodes() const;
    // Child elements only, in document order: what rows, columns and entries are. Text,
    // comments, CDATA, processing instructions and entity references are none of them.
    int ElementCount() const;
    // Raises EListError when index is out of range.
    TXmlNode *Element(int index) const;
    std::vector<TXmlNode *> ChildElements() const;
    // First child element of that name (exact), or nullptr.
    TXmlNode *FindChild(std::string_view name) const;

    // Element: all text below it (text and CDATA, entities expanded, comments left out).
    // Text, CDATA, comment, processing instruction: its content.
    std::string Text() const;
    // Element: replaces every child with this text (no child when empty). Other nodes: sets
    // their content. Raises on characters that XML cannot carry.
    void SetText(std::string_view text);
    // False when the GBK text holds a character that XML cannot carry (SetText would raise).
    static bool CanHoldText(std::string_view text);

    // Appends a child element at the end; with the document's auto-indent on (the default)
    // the new element goes on a line of its own, two blanks per level, and the parent's
    // closing tag onto the next line. Raises on a name that is not an XML name.
    TXmlNode *AddChild(std::string_view name);

private:
    friend class TXmlDocument;
    TXmlNode(TXmlDocument *doc, _xmlNode *node) : doc_(doc), node_(node) {}
    const std::vector<_xmlNode *> &VisibleChildren() const;
    void InvalidateChildren() const { childrenValid_ = false; }

    TXmlDocument *doc_;
    _xmlNode *node_;
    mutable std::vector<_xmlNode *> children_;
    mutable std::vector<_xmlNode *> elements_;
    mutable bool childrenValid_ = false;
};

class TXmlDocument {
public:
    TXmlDocument();
    // Loads fileName at once (see LoadFromFile).
    explicit TXmlDocument(const std::string &fileName);
    ~TXmlDocument();
    TXmlDocument(const TXmlDocument &) = delete;
    TXmlDocument &operator=(const TXmlDocument &) = delete;

    // Parses the file (GBK path). A file that is missing, not a regular file (FIFO, device,
    // directory), larger than maxSize, not well-formed, wrongly encoded for its declaration or
    // an entity bomb raises EXmlError naming the file. A file that is empty or holds only
    // whitespace loads as a document without a root element.
    void LoadFromFile(const std::string &fileName, size_t maxSize = MaxConfigFileSize);
    // Parses XML held in memory (bytes in the encoding they declare).
    void LoadFromXml(std::string_view bytes, const std::string &name = "(memory)");
    // Releases the tree; every TXmlNode* of this document becomes invalid.
    void Close();
    bool Active() const { return doc_ != nullptr; }

    const std::string &FileName() const { return fileName_; }
    // The declared encoding as written in the file, or "" when none is declared.
    std::string Encoding() const;

    // The root element, or nullptr when the document has none (or is not active).
    TXmlNode *DocumentElement();

    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool on) { autoIndent_ = on; }

    // The whole document in its own encoding, formatting of existing nodes kept (also its
    // XML declaration or its absence, a UTF-8 byte-order mark and CR LF line ends).
    std::string SaveToXml() const;
    // Writes a new file beside fileName and renames it over the old one, keeping the old
    // file's permissions; on failure the old file is left whole and EXmlError is raised.
    // A symbolic link is followed and its target replaced.
    void SaveToFile(const std::string &fileName) const;
    void SaveToFile() const { SaveToFile(fileName_); }

private:
    friend class TXmlNode;
    // Wrapper of a libxml2 node of this document (created once, owned by the document).
    TXmlNode *Wrap(_xmlNode *node);
    // Keeps a node that left the tree alive until the document is closed.
    void Detach(_xmlNode *node);
    [[noreturn]] void Fail(const std::string &what) const;

    _xmlDoc *doc_ = nullptr;
    std::string fileName_;
    std::string sourceName_; // file name or "(memory)" for messages
    bool autoIndent_ = true;
    bool hadDeclaration_ = false;
    bool hadBom_ = false;
    bool crlf_ = false;
    std::vector<std::unique_ptr<TXmlNode>> nodes_;
    std::vector<_xmlNode *> detached_;
};

} // namespace quillmark::classlib
