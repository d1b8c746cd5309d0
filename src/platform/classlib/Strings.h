#pragma once
// The class library's string lists, as hosts pass them in (parameters, pictures, options).
#include <string>
#include <utility>
#include <vector>

namespace quillmark::classlib {

// Name=value semantics of the class library: a line "name=value" has that name and value
// (split at the first "="); a line without "=" has an empty name and an empty value.
// Names are compared without regard to ASCII case.
class TStrings {
public:
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual const std::string &Strings(int index) const = 0;   // raises on a bad index
    virtual void SetStrings(int index, const std::string &line) = 0;
    virtual int Add(const std::string &line) = 0;               // returns the new index
    virtual void Insert(int index, const std::string &line) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const std::string &value);
    // Value of the first line whose name is `name`; empty when there is none.
    std::string Values(const std::string &name) const;
    // Sets the value of the first line named `name`, appending "name=value" when there is none;
    // an empty value removes that line.
    void SetValues(const std::string &name, const std::string &value);
    int IndexOfName(const std::string &name) const;   // -1 when absent
    int IndexOf(const std::string &line) const;       // exact line, ASCII case ignored; -1
    // All lines joined by "\n" (the class library's Text, without a final line break).
    std::string Text() const;
    void SetText(const std::string &text);             // splits at "\r\n", "\n" or "\r"
};

// Sets the pairs in order, each exactly as list.SetValues(name, value) would (first line of
// that name, ASCII case ignored; an empty value removes it), in time linear in the lines and
// the pairs: the lines are indexed by folded name once instead of searched per pair.
void SetValuesInOrder(TStrings &list,
                      const std::vector<std::pair<std::string, std::string>> &pairs);

// The class library's ordinary string list.
class TStringList : public TStrings {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : lines_(lines) {}

    int Count() const override { return static_cast<int>(lines_.size()); }
    const std::string &Strings(int index) const override;
    void SetStrings(int index, const std::string &line) override;
    int Add(const std::string &line) override;
    void Insert(int index, const std::string &line) override;
    void Delete(int index) override;
    void Clear() override { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

} // namespace quillmark::classlib
