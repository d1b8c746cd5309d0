#pragma once
// Base classes of the pack's component model.
//
// Owner and parent: every component has an owner, which frees it and keeps the ordered list of
// what it owns (creation order), and a parent, which decides its geometry and keeps the ordered
// list of its children. Components on a page are owned by the page at any depth of the parent
// tree. A component without an owner belongs to whoever created it.
//
// Property style: a property `X` is read by `X()` and written by `SetX(...)`; setters change
// their own property only. Plain records without rules (the band style) have public fields.
//
// Class identity is by type: IsExactly<T>(c) excludes descendants, Is<T>(c) includes them.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "pack/RaveErrors.h"
#include "pack/RaveTypes.h"

namespace quillmark::pack {

class TRaveComponent;
class TRaveWriter;
class TRaveReader;
class TRaveProjectManager;

// ASCII letters, digits and "_", not starting with a digit, not empty.
bool IsValidComponentName(std::string_view name);

class TRaveComponent {
public:
    explicit TRaveComponent(TRaveComponent *owner);
    virtual ~TRaveComponent();
    TRaveComponent(const TRaveComponent &) = delete;
    TRaveComponent &operator=(const TRaveComponent &) = delete;

    // The pack's class name ("TRaveText"); the template file's element is this name without
    // its "TRave" prefix. Classes of other libraries that derive from a pack class keep its name
    // unless they override it.
    virtual const char *ClassName() const { return "TRaveComponent"; }

    const std::string &Name() const { return name_; }
    // Raises ERaveNameError when `name` is not an identifier or another component of the same
    // owner has it (ASCII case ignored). An empty name clears the name.
    void SetName(const std::string &name);

    TRaveComponent *Owner() const { return owner_; }
    // Owned components in creation order.
    const std::vector<TRaveComponent *> &Components() const { return owned_; }
    int ComponentCount() const { return static_cast<int>(owned_.size()); }
    TRaveComponent *Component(int index) const;   // raises ERaveError on a bad index
    // An owned component by name (ASCII case ignored), this level only; nullptr when none.
    TRaveComponent *FindOwned(std::string_view name) const;
    // A component by name among everything owned below this one, at any depth, in creation
    // order depth first; nullptr when none.
    TRaveComponent *FindComponent(std::string_view name) const;

    TRaveComponent *Parent() const { return parent_; }
    // Raises ERaveClassError when `parent` is this component or one of its descendants.
    void SetParent(TRaveComponent *parent);
    const std::vector<TRaveComponent *> &Children() const { return children_; }
    int ChildCount() const { return static_cast<int>(children_.size()); }

    // The project manager above this component (through owners), or nullptr.
    TRaveProjectManager *ProjectManager() const;

    // Name path from the project manager down ("Report1.Page1.Text3").
    std::string FullPath() const;

    // Set when the component was announced with TRaveProjectManager::AddComponent (or
    // AnnounceComponent); the announcement changes nothing else.
    bool Announced() const { return announced_; }
    void MarkAnnounced() { announced_ = true; }

    // Asks to be told (through Notification) when `other` is destroyed; mutual, cleared by
    // either destruction. Used by every component reference (DataView, ControllerBand, ...).
    void FreeNotification(TRaveComponent *other);
    void RemoveFreeNotification(TRaveComponent *other);

    // Template file support: write the class's properties as attributes; read one attribute,
    // returning false when the class does not know it. Derived classes call their base.
    virtual void WriteProperties(TRaveWriter &writer) const;
    virtual bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader);

protected:
    // `destroyed` is going away: clear every reference to it.
    virtual void Notification(TRaveComponent *destroyed);

private:
    void AddOwned(TRaveComponent *c);
    void RemoveOwned(TRaveComponent *c);
    void DetachChild(TRaveComponent *c);

    std::string name_;
    TRaveComponent *owner_ = nullptr;
    TRaveComponent *parent_ = nullptr;
    std::vector<TRaveComponent *> owned_;
    std::vector<TRaveComponent *> children_;
    // Lower-cased names of owned components; created on the first named owned component.
    std::unique_ptr<std::unordered_map<std::string, TRaveComponent *>> names_;
    std::unique_ptr<std::vector<TRaveComponent *>> notified_;
    bool destroying_ = false;
    bool announced_ = false;
};

// A component with a place on the page: inches relative to its parent.
class TRaveControl : public TRaveComponent {
public:
    explicit TRaveControl(TRaveComponent *owner) : TRaveComponent(owner) {}
    const char *ClassName() const override { return "TRaveControl"; }

    virtual double Left() const { return left_; }
    virtual void SetLeft(double v) { left_ = v; }
    virtual double Top() const { return top_; }
    virtual void SetTop(double v) { top_ = v; }
    virtual double Width() const { return width_; }
    virtual void SetWidth(double v) { width_ = v; }
    virtual double Height() const { return height_; }
    virtual void SetHeight(double v) { height_ = v; }
    double Right() const { return Left() + Width(); }
    double Bottom() const { return Top() + Height(); }

    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    TRaveAnchor Anchor() const { return anchor_; }
    void SetAnchor(TRaveAnchor v) { anchor_ = v; }

    void WriteProperties(TRaveWriter &writer) const override;
    bool ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader) override;

protected:
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    TRaveAnchor anchor_ = 0;
};

template <class T>
bool IsExactly(const TRaveComponent *c)
{
    return c != nullptr && typeid(*c) == typeid(T);
}
template <class T>
bool Is(const TRaveComponent *c)
{
    return dynamic_cast<const T *>(c) != nullptr;
}
template <class T>
T *As(TRaveComponent *c)
{
    return dynamic_cast<T *>(c);
}

// Creates a component of any class derived from TRaveComponent whose constructor takes the
// owner (the pack's classes and those of other libraries alike), then gives it its parent.
// With a null owner the caller frees it.
template <class T>
T *CreateComponent(TRaveComponent *owner, TRaveComponent *parent = nullptr)
{
    T *c = new T(owner);
    if (parent != nullptr) {
        try {
            c->SetParent(parent);
        } catch (...) {
            delete c;
            throw;
        }
    }
    return c;
}

} // namespace quillmark::pack
