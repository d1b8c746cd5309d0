#pragma once
// The template file: an XML document holding data views with their fields and reports with
// their pages and component trees (docs/template-format.md). Every attribute is a property;
// child elements are child components (owned by the page for everything on a page).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "pack/RaveTypes.h"

namespace quillmark::pack {

class TRaveComponent;
class TRaveProjectManager;
class TRaveFont;

// Loads a template into an empty project manager. Raises ERaveTemplateError (message naming
// the file, the line and what is wrong) for unreadable files, malformed XML, unknown elements
// or properties, bad values, duplicate names and references that name nothing. After an
// error the manager may hold part of the template; callers discard it.
void LoadTemplateFile(const std::string &fileName, TRaveProjectManager &manager);
// `xml` holds the bytes of a file (any encoding its declaration names; UTF-8 without one);
// `sourceName` names the text in messages.
void LoadTemplateText(std::string_view xml, const std::string &sourceName,
                      TRaveProjectManager &manager);
// Saves as UTF-8 XML. Raises ERaveTemplateError when the file cannot be written.
void SaveTemplateFile(const std::string &fileName, const TRaveProjectManager &manager);
// The bytes of the file SaveTemplateFile writes (UTF-8, not GBK).
std::string SaveTemplateText(const TRaveProjectManager &manager);

// Receives the attributes of one component while saving.
class TRaveWriter {
public:
    virtual ~TRaveWriter() = default;
    virtual void Write(std::string_view name, std::string_view gbkValue) = 0;
    void WriteDouble(std::string_view name, double value);   // shortest text that reads back
    void WriteInt(std::string_view name, int64_t value);
    void WriteBool(std::string_view name, bool value);       // "True" / "False"
    // The name of the referenced component; nothing for nullptr.
    void WriteRef(std::string_view name, const TRaveComponent *target);
    // Font as FontName, FontSize, FontStyle, FontColor, FontCharset, FontPitch (with prefix).
    void WriteFont(std::string_view prefix, const TRaveFont &font);
};

// Converts attribute texts while loading; every conversion failure raises
// ERaveTemplateError naming the file, the line, the property and the bad value.
class TRaveReader {
public:
    virtual ~TRaveReader() = default;
    virtual double ToDouble(std::string_view name, const std::string &value) = 0;
    virtual int64_t ToInt(std::string_view name, const std::string &value) = 0;
    virtual bool ToBool(std::string_view name, const std::string &value) = 0;
    // Looks `value` up in `words` (ASCII case ignored) and returns its index; an integer text
    // within range is taken as the index itself.
    virtual int ToEnum(std::string_view name, const std::string &value,
                       std::initializer_list<const char *> words) = 0;
    // Set bits from a list of words separated by ","; an empty text is the empty set.
    virtual uint32_t ToSet(std::string_view name, const std::string &value,
                           std::initializer_list<const char *> words) = 0;
    virtual TColor ToColor(std::string_view name, const std::string &value) = 0;
    // Reads the font attributes written by WriteFont; false when `name` is none of them.
    bool ReadFont(std::string_view prefix, std::string_view name, const std::string &value,
                  TRaveFont &font);

    enum class TRefKind { DataView, Band, Page };
    // Resolves a reference after the whole file is read; `assign` receives the target.
    // A name that names nothing of that kind raises ERaveTemplateError.
    virtual void ResolveLater(TRaveComponent *from, std::string_view property, TRefKind kind,
                              const std::string &targetName,
                              std::function<void(TRaveComponent *)> assign) = 0;
    [[noreturn]] virtual void Fail(const std::string &message) = 0;
};

} // namespace quillmark::pack
