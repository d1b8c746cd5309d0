/*
 * Maintains three relations between components. The owner deletes what it owns and keeps an index
 * of its names, the parent only groups children, and notification links tell each side when the
 * other is destroyed. The destructor undoes all three, so no list keeps a pointer to a dead
 * component. The property methods at the end carry names and control geometry to and from a
 * template.
 */
#include "pack/RaveComponent.h"

#include <algorithm>

#include "classlib/Gbk.h"
#include "pack/RaveProjectManager.h"
#include "pack/RaveTemplate.h"

namespace quillmark::pack {

using classlib::AsciiLower;
using classlib::SameText;

// Accepts ASCII letters, digits and underscores with no leading digit: "Band1" passes, "1Band"
// does not. Bytes above 127 fail, so Chinese names are refused.
bool IsValidComponentName(std::string_view name)
{
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

TRaveComponent::TRaveComponent(TRaveComponent *owner)
{
    if (owner != nullptr) owner->AddOwned(this);
}

TRaveComponent::~TRaveComponent()
{
    destroying_ = true;
    if (notified_) {
        // The list is moved out first, because a Notification handler may call
        // RemoveFreeNotification and would otherwise change the list during the loop.
        std::vector<TRaveComponent *> linked = std::move(*notified_);
        notified_.reset();
        for (TRaveComponent *other : linked) {
            if (other->notified_) {
                auto &list = *other->notified_;
                auto it = std::find(list.rbegin(), list.rend(), this);
                // A reverse iterator's base() lies one past its element, so step on once to erase
                // the element itself. With A, B, C and a match on B, it.base() is C and
                // next(it).base() is B.
                if (it != list.rend()) list.erase(std::next(it).base());
            }
            // The derived parts of this object are already gone, so handlers should compare the
            // pointer and not use it as its former class.
            other->Notification(this);
        }
    }
    // Newest first: children are created after their parents.
    while (!owned_.empty()) {
        TRaveComponent *c = owned_.back();
        owned_.pop_back();
        // Already off the list and without an owner, the component does not call back into
        // RemoveOwned while it is deleted.
        c->owner_ = nullptr;
        delete c;
    }
    names_.reset();
    // Children may belong to another owner, so they are only released here, not deleted.
    for (TRaveComponent *child : children_) child->parent_ = nullptr;
    children_.clear();
    if (parent_ != nullptr) parent_->DetachChild(this);
    if (owner_ != nullptr) owner_->RemoveOwned(this);
}

void TRaveComponent::AddOwned(TRaveComponent *c)
{
    c->owner_ = this;
    owned_.push_back(c);
}

void TRaveComponent::RemoveOwned(TRaveComponent *c)
{
    if (destroying_) return;
    auto it = std::find(owned_.rbegin(), owned_.rend(), c);
    if (it != owned_.rend()) owned_.erase(std::next(it).base());
    if (names_ && !c->name_.empty()) {
        auto found = names_->find(AsciiLower(c->name_));
        // Erases the entry only if it points to this component, so a name held by another one
        // stays.
        if (found != names_->end() && found->second == c) names_->erase(found);
    }
}

void TRaveComponent::DetachChild(TRaveComponent *c)
{
    // Also while this one is being destroyed: its own owned children leave the list this way.
    auto it = std::find(children_.rbegin(), children_.rend(), c);
    if (it != children_.rend()) children_.erase(std::next(it).base());
}

void TRaveComponent::SetName(const std::string &name)
{
    if (name == name_) return;
    if (name.empty()) {
        // The old name cannot be empty here, as equal names returned above.
        if (owner_ != nullptr && owner_->names_) owner_->names_->erase(AsciiLower(name_));
        name_.clear();
        return;
    }
    if (!IsValidComponentName(name))
        throw ERaveNameError("\"" + name + "\" 不是有效的组件名称");
    std::string key = AsciiLower(name);
    // Uniqueness is checked only among components of the same owner; without an owner any valid
    // name is taken.
    if (owner_ != nullptr) {
        if (!owner_->names_)
            owner_->names_ = std::make_unique<std::unordered_map<std::string, TRaveComponent *>>();
        auto &names = *owner_->names_;
        auto found = names.find(key);
        // Keys are lower case, so "Label1" and "LABEL1" clash, but a component may change the case
        // of its own name. The throw comes before any change, so the old name stays in force.
        if (found != names.end() && found->second != this)
            throw ERaveNameError("组件名称 \"" + name + "\" 已经存在");
        // The old key must go before the new one is stored: when only the case changes both keys
        // are equal, and the reverse order would erase the new entry.
        if (!name_.empty()) names.erase(AsciiLower(name_));
        names[key] = this;
    }
    name_ = name;
}

TRaveComponent *TRaveComponent::Component(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw ERaveError("组件索引越界 (" + std::to_string(index) + ")");
    return owned_[static_cast<size_t>(index)];
}

TRaveComponent *TRaveComponent::FindOwned(std::string_view name) const
{
    // Looks only at directly owned components, through the index; FindComponent also searches
    // deeper levels.
    if (!names_ || name.empty()) return nullptr;
    auto found = names_->find(AsciiLower(name));
    return found == names_->end() ? nullptr : found->second;
}

TRaveComponent *TRaveComponent::FindComponent(std::string_view name) const
{
    if (name.empty()) return nullptr;
    // Depth first: everything below one component is searched before its next sibling. Names may
    // repeat under different owners, and the first match wins.
    for (TRaveComponent *c : owned_) {
        if (SameText(c->name_, name)) return c;
        if (!c->owned_.empty()) {
            if (TRaveComponent *found = c->FindComponent(name)) return found;
        }
    }
    return nullptr;
}

void TRaveComponent::SetParent(TRaveComponent *parent)
{
    if (parent == parent_) return;
    // Walks up from the new parent, as finding this component there would close a loop. It happens
    // before detaching, so a refused call leaves the tree as it was. A null parent skips the walk
    // and just detaches.
    for (TRaveComponent *p = parent; p != nullptr; p = p->parent_) {
        if (p == this) throw ERaveClassError("组件 \"" + name_ + "\" 不能成为自己的子组件");
    }
    if (parent_ != nullptr) parent_->DetachChild(this);
    parent_ = parent;
    if (parent != nullptr) parent->children_.push_back(this);
}

TRaveProjectManager *TRaveComponent::ProjectManager() const
{
    // The search starts with this component, so a project manager returns itself; null means no
    // owner up the chain is one.
    for (const TRaveComponent *c = this; c != nullptr; c = c->owner_) {
        if (auto *pm = dynamic_cast<const TRaveProjectManager *>(c))
            return const_cast<TRaveProjectManager *>(pm);
    }
    return nullptr;
}

std::string TRaveComponent::FullPath() const
{
    std::string path = name_;
    // The topmost owner is left out: for Root, Report1, Page1 and Text1 the path is
    // "Report1.Page1.Text1".
    for (const TRaveComponent *c = owner_; c != nullptr && c->owner_ != nullptr; c = c->owner_)
        path = c->name_ + "." + path;
    return path;
}

void TRaveComponent::FreeNotification(TRaveComponent *other)
{
    if (other == nullptr || other == this) return;
    if (!notified_) notified_ = std::make_unique<std::vector<TRaveComponent *>>();
    // Both lists always change together, so checking this side is enough to prevent a double entry
    // on either.
    if (std::find(notified_->begin(), notified_->end(), other) != notified_->end()) return;
    notified_->push_back(other);
    if (!other->notified_) other->notified_ = std::make_unique<std::vector<TRaveComponent *>>();
    other->notified_->push_back(this);
}

// Removes the link in both directions. Links are not counted, so one call ends it even if several
// fields still refer to the other component.
void TRaveComponent::RemoveFreeNotification(TRaveComponent *other)
{
    auto drop = [](std::unique_ptr<std::vector<TRaveComponent *>> &list, TRaveComponent *c) {
        if (!list) return;
        auto it = std::find(list->rbegin(), list->rend(), c);
        if (it != list->rend()) list->erase(std::next(it).base());
    };
    if (other == nullptr) return;
    drop(notified_, other);
    drop(other->notified_, this);
}

void TRaveComponent::Notification(TRaveComponent *) {}

void TRaveComponent::WriteProperties(TRaveWriter &writer) const
{
    // An unnamed component writes no Name, since an empty one would only clear the name on
    // reading.
    if (!name_.empty()) writer.Write("Name", name_);
}

bool TRaveComponent::ReadProperty(std::string_view name, const std::string &value, TRaveReader &)
{
    if (name == "Name") {
        // May throw for an invalid name or one already used under the same owner.
        SetName(value);
        return true;
    }
    return false;
}

void TRaveControl::WriteProperties(TRaveWriter &writer) const
{
    TRaveComponent::WriteProperties(writer);
    writer.WriteDouble("Left", Left());
    writer.WriteDouble("Top", Top());
    writer.WriteDouble("Width", Width());
    writer.WriteDouble("Height", Height());
    writer.WriteBool("Visible", visible_);
    writer.WriteInt("Anchor", anchor_);
}

bool TRaveControl::ReadProperty(std::string_view name, const std::string &value, TRaveReader &reader)
{
    if (name == "Left") SetLeft(reader.ToDouble(name, value));
    else if (name == "Top") SetTop(reader.ToDouble(name, value));
    else if (name == "Width") SetWidth(reader.ToDouble(name, value));
    else if (name == "Height") SetHeight(reader.ToDouble(name, value));
    else if (name == "Visible") SetVisible(reader.ToBool(name, value));
    else if (name == "Anchor") {
        int64_t v = reader.ToInt(name, value);
        // The range is checked on the full integer before the cast, so 256 is reported with the
        // text as given.
        if (v < 0 || v > 255) reader.Fail("属性 Anchor 的值 \"" + value + "\" 超出 0..255");
        SetAnchor(static_cast<TRaveAnchor>(v));
    } else return TRaveComponent::ReadProperty(name, value, reader);
    return true;
}

} // namespace quillmark::pack
