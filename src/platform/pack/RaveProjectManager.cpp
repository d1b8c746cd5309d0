/*
 * Builds and searches the component tree of an open project. New reports and data views are
 * created with the manager as owner and then named through UniqueName, so a name is tested against
 * the tree as it stands at that moment. The list and find methods read that same tree and hand out
 * plain pointers to components that remain owned by it.
 */
#include "pack/RaveProjectManager.h"

#include "classlib/Gbk.h"
#include "pack/RaveData.h"
#include "pack/RaveReport.h"

namespace quillmark::pack {

using classlib::SameText;

TRaveProjectManager::TRaveProjectManager(TRvProject *project)
    : TRaveComponent(nullptr), project_(project)
{
}

TRaveProjectManager::~TRaveProjectManager() = default;

std::string TRaveProjectManager::UniqueName(std::string_view prefix) const
{
    // Counting restarts at 1 on every call, so a number whose component has gone is used again:
    // with Report1 and Report3 present, the next name is Report2.
    for (int n = 1;; ++n) {
        std::string name = std::string(prefix) + std::to_string(n);
        if (FindOwned(name) == nullptr && FindComponent(name) == nullptr) return name;
    }
}

std::string TRaveProjectManager::DataObjectPrefix(const TRaveComponent *object)
{
    std::string_view cls = object->ClassName();
    // "TRaveDataView" becomes "DataView"; a class without the pack's prefix loses just its "T".
    if (cls.substr(0, 5) == "TRave") cls.remove_prefix(5);
    else if (cls.substr(0, 1) == "T") cls.remove_prefix(1);
    return std::string(cls);
}

TRaveReport *TRaveProjectManager::NewReport()
{
    auto *report = new TRaveReport(this);
    try {
        report->SetName(UniqueName("Report"));
        auto *page = new TRavePage(report);
        page->SetName("Page1");
        // SetFirstPage accepts a page only when this report owns it, which the constructor
        // argument above ensures.
        report->SetFirstPage(page);
    } catch (...) {
        delete report;
        throw;
    }
    return report;
}

TRaveDataView *TRaveProjectManager::NewDataView() { return NewDataObject<TRaveDataView>(); }

std::vector<TRaveReport *> TRaveProjectManager::Reports() const
{
    std::vector<TRaveReport *> reports;
    for (TRaveComponent *c : Components()) {
        if (auto *r = dynamic_cast<TRaveReport *>(c)) reports.push_back(r);
    }
    return reports;
}

std::vector<TRaveDataView *> TRaveProjectManager::DataViews() const
{
    std::vector<TRaveDataView *> views;
    for (TRaveComponent *c : Components()) {
        if (auto *v = dynamic_cast<TRaveDataView *>(c)) views.push_back(v);
    }
    return views;
}

TRaveReport *TRaveProjectManager::FindReport(std::string_view name, bool byFullName) const
{
    if (name.empty()) return nullptr;
    // Name and FullName are tested per report, in list order. With byFullName, an earlier report
    // whose FullName is "Report2" therefore wins over a later one whose Name is "Report2".
    for (TRaveComponent *c : Components()) {
        auto *r = dynamic_cast<TRaveReport *>(c);
        if (r == nullptr) continue;
        if (SameText(r->Name(), name)) return r;
        if (byFullName && !r->FullName().empty() && SameText(r->FullName(), name)) return r;
    }
    return nullptr;
}

TRaveComponent *TRaveProjectManager::FindRaveComponent(std::string_view name,
                                                       const TRaveComponent *root) const
{
    if (name.empty()) return nullptr;
    const TRaveComponent *base = root != nullptr ? root : this;
    if (TRaveComponent *found = base->FindComponent(name)) return found;
    // A dotted path walks the owners from the project down.
    if (name.find('.') == std::string_view::npos) return nullptr;
    const TRaveComponent *at = this;
    size_t start = 0;
    // For "Report1.Page1.Text1" the parts start at 0, 8 and 14, and each is looked up among what
    // the previous one owns. A missing part makes `at` null and ends the walk.
    while (at != nullptr && start <= name.size()) {
        size_t dot = name.find('.', start);
        std::string_view part = name.substr(start, dot == std::string_view::npos ? name.npos : dot - start);
        at = at->FindOwned(part);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (at == nullptr || root == nullptr) return const_cast<TRaveComponent *>(at);
    // The path was resolved from the project, so with a root given the result must still prove to
    // lie below it. The check begins at the owner, so root itself does not count.
    for (const TRaveComponent *o = at->Owner(); o != nullptr; o = o->Owner()) {
        if (o == root) return const_cast<TRaveComponent *>(at);
    }
    return nullptr;
}

void TRaveProjectManager::AddComponent(TRaveComponent *component) { AnnounceComponent(component); }

void AnnounceComponent(TRaveComponent *component)
{
    if (component != nullptr) component->MarkAnnounced();
}

} // namespace quillmark::pack
