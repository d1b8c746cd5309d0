/*
 * Holds an opened report project as one project manager, whose presence is what open means: Open
 * builds it from the template file and Close destroys it. Parameters live beside the manager in a
 * map keyed by lower-cased name, so they outlast it. The selected report is a bare pointer to one
 * of the manager's reports and is cleared before the manager goes.
 */
#include "pack/RvProject.h"

#include <algorithm>

#include "classlib/Gbk.h"
#include "pack/RaveReport.h"
#include "pack/RaveTemplate.h"

namespace quillmark::pack {

using classlib::AsciiLower;

TRvProject::TRvProject() = default;

TRvProject::~TRvProject() { Close(); }

void TRvProject::Open()
{
    if (manager_) return;
    // Loaded into a local first: when LoadTemplateFile throws, manager_ is still null and the
    // project stays closed.
    auto manager = std::make_unique<TRaveProjectManager>(this);
    if (!projectFile_.empty()) LoadTemplateFile(projectFile_, *manager);
    manager_ = std::move(manager);
}

void TRvProject::Close()
{
    selected_ = nullptr;
    manager_.reset();
}

void TRvProject::SaveToFile(const std::string &fileName) const
{
    SaveTemplateFile(fileName, ProjectManager());
}

TRaveProjectManager &TRvProject::ProjectManager() const
{
    if (!manager_) throw ERaveProjectError("报表工程没有打开");
    return *manager_;
}

void TRvProject::SetParam(const std::string &name, const std::string &value)
{
    std::string key = AsciiLower(name);
    auto found = params_.find(key);
    // Only the value changes; after setting "Date" and then "DATE", ParamNames still gives "Date".
    if (found != params_.end()) found->second.value = value;
    else params_.emplace(std::move(key), Param{name, value});
}

std::string TRvProject::GetParam(std::string_view name) const
{
    auto found = params_.find(AsciiLower(name));
    return found == params_.end() ? std::string() : found->second.value;
}

bool TRvProject::HasParam(std::string_view name) const
{
    return params_.count(AsciiLower(name)) != 0;
}

std::vector<std::string> TRvProject::ParamNames() const
{
    std::vector<std::string> names;
    names.reserve(params_.size());
    for (const auto &[key, param] : params_) names.push_back(param.name);
    return names;
}

bool TRvProject::SelectReport(std::string_view name, bool fullName)
{
    if (!manager_) return false;
    TRaveReport *report = manager_->FindReport(name, fullName);
    if (report == nullptr) return false;
    selected_ = report;
    return true;
}

TRaveReport *TRvProject::SelectedReport() const
{
    if (!manager_ || selected_ == nullptr) return nullptr;
    auto reports = manager_->Reports();
    // The pointer is compared and not followed, so a report removed since it was selected gives
    // nullptr.
    return std::find(reports.begin(), reports.end(), selected_) != reports.end() ? selected_ : nullptr;
}

} // namespace quillmark::pack
