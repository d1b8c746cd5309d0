/*
 * Makes connections findable by name. Naming one claims the name in the application's
 * component-name registry, which refuses duplicates, and puts the object into a process-wide list
 * that Find and Single search. An unnamed connection is in neither place, so neither lookup
 * returns it. The destructor leaves both, so the list keeps no pointer to a destroyed connection.
 */
#include "pack/RvDataSetConnection.h"

#include <algorithm>
#include <vector>

#include "classlib/Application.h"
#include "classlib/Errors.h"
#include "classlib/Gbk.h"
#include "pack/RaveComponent.h"
#include "pack/RaveErrors.h"

namespace quillmark::pack {

namespace {
// Live connections with a name, for lookups by name.
std::vector<TRvDataSetConnection *> &Named()
{
    static std::vector<TRvDataSetConnection *> list;
    return list;
}
} // namespace

TRvDataSetConnection::~TRvDataSetConnection()
{
    if (!name_.empty()) {
        classlib::TApplication::Instance().UnregisterComponentName(name_, this);
        auto &list = Named();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TRvDataSetConnection::SetName(const std::string &name)
{
    if (name == name_) return;
    auto &app = classlib::TApplication::Instance();
    auto &list = Named();
    if (!name.empty()) {
        if (!IsValidComponentName(name))
            throw ERaveNameError("\"" + name + "\" 不是有效的组件名称");
        // A change of case only, such as "Conn1" to "CONN1", keeps the registration it has.
        // Otherwise the new name is claimed before the old one is released, so a refusal leaves
        // the connection as it was.
        if (!classlib::SameText(name, name_)) {
            try {
                app.RegisterComponentName(name, this);
            } catch (const classlib::EComponentError &) {
                throw ERaveNameError("组件名称 \"" + name + "\" 已经存在");
            }
        }
    }
    if (!name_.empty()) {
        if (!classlib::SameText(name, name_)) app.UnregisterComponentName(name_, this);
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    name_ = name;
    if (!name_.empty()) list.push_back(this);
}

TRvDataSetConnection *TRvDataSetConnection::Find(std::string_view name)
{
    if (name.empty()) return nullptr;
    for (TRvDataSetConnection *c : Named()) {
        if (classlib::SameText(c->name_, name)) return c;
    }
    return nullptr;
}

TRvDataSetConnection *TRvDataSetConnection::Single()
{
    auto &list = Named();
    return list.size() == 1 ? list.front() : nullptr;
}

} // namespace quillmark::pack
