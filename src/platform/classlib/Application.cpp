/*
 * Maps component names to addresses for the whole process, through one instance made on first use.
 * Names are lower-cased before each access, so lookups ignore ASCII case. The map does not own the
 * components: each must be unregistered before it is destroyed, or FindComponent would return a
 * dangling address.
 */
#include "classlib/Application.h"

#include "classlib/Errors.h"
#include "classlib/Gbk.h"

namespace quillmark::classlib {

TApplication &TApplication::Instance()
{
    static TApplication application;
    return application;
}

void TApplication::RegisterComponentName(const std::string &name, const void *component)
{
    if (name.empty())
        return;
    const std::string key = AsciiLower(name);
    auto it = names_.find(key);
    if (it != names_.end()) {
        if (it->second == component)
            return;   // renaming a component to its own name
        throw EComponentError("A component named " + name + " already exists");
    }
    names_.emplace(key, component);
}

void TApplication::UnregisterComponentName(const std::string &name, const void *component)
{
    if (name.empty())
        return;
    auto it = names_.find(AsciiLower(name));
    // The address is compared so that a component whose registration was refused cannot remove the
    // name's holder.
    if (it != names_.end() && it->second == component)
        names_.erase(it);
}

const void *TApplication::FindComponent(const std::string &name) const
{
    if (name.empty())
        return nullptr;
    auto it = names_.find(AsciiLower(name));
    return it == names_.end() ? nullptr : it->second;
}

} // namespace quillmark::classlib
