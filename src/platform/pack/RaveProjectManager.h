#pragma once
// The project manager: root of an open project. It owns the reports and the data objects
// (data views), in creation order; component names are unique among them.
#include <string>
#include <string_view>
#include <vector>

#include "pack/RaveComponent.h"

namespace quillmark::pack {

class TRaveReport;
class TRavePage;
class TRaveDataView;
class TRvProject;

class TRaveProjectManager : public TRaveComponent {
public:
    explicit TRaveProjectManager(TRvProject *project = nullptr);
    ~TRaveProjectManager() override;
    const char *ClassName() const override { return "TRaveProjectManager"; }

    TRvProject *Project() const { return project_; }

    // A new report named "Report" + the lowest number no component of the project has, with one
    // page "Page1" that is its FirstPage.
    TRaveReport *NewReport();
    // A new data object of class T (TRaveDataView), named by its class ("DataView" + number).
    template <class T>
    T *NewDataObject()
    {
        T *object = new T(this);
        object->SetName(UniqueName(DataObjectPrefix(object)));
        return object;
    }
    TRaveDataView *NewDataView();

    std::vector<TRaveReport *> Reports() const;
    std::vector<TRaveDataView *> DataViews() const;

    // A report by Name, or (byFullName) by Name or FullName; ASCII case ignored. nullptr: none.
    TRaveReport *FindReport(std::string_view name, bool byFullName) const;
    // A component by name below `root` (everything it owns, at any depth; the whole project
    // when root is nullptr), ASCII case ignored; nullptr when none. A dotted path
    // ("Report1.Page1.Text1") walks the owners from the project down.
    TRaveComponent *FindRaveComponent(std::string_view name, const TRaveComponent *root) const;

    // The component-added notification of run-time building: marks the component as announced
    // and changes nothing else.
    void AddComponent(TRaveComponent *component);

    // "prefix" + the lowest number from 1 that no component of the project has as a name.
    std::string UniqueName(std::string_view prefix) const;

private:
    static std::string DataObjectPrefix(const TRaveComponent *object);
    TRvProject *project_;
};

// The announcement for components that are not (yet) in a project: same effect.
void AnnounceComponent(TRaveComponent *component);

} // namespace quillmark::pack
