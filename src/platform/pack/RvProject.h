#pragma once
// The project: a template file opened into reports and data views, the project parameters and
// the selected report. Generation runs through the project's Engine (the page-stream writer).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pack/RaveProjectManager.h"

namespace quillmark::pack {

class TRvNDRWriter;
class TRaveReport;

class TRvProject {
public:
    TRvProject();
    ~TRvProject();
    TRvProject(const TRvProject &) = delete;
    TRvProject &operator=(const TRvProject &) = delete;

    const std::string &Name() const { return name_; }
    void SetName(const std::string &v) { name_ = v; }

    // GBK path of the template file.
    const std::string &ProjectFile() const { return projectFile_; }
    void SetProjectFile(const std::string &v) { projectFile_ = v; }

    TRvNDRWriter *Engine() const { return engine_; }
    void SetEngine(TRvNDRWriter *engine) { engine_ = engine; }   // not owned

    // Opens the project: a closed project loads ProjectFile afresh (an empty ProjectFile gives
    // an empty project); an open project stays as it is. A file it cannot read or understand
    // raises ERaveTemplateError naming the file and the fault, and the project stays closed.
    void Open();
    // Discards every report, page, component and data object. Parameters stay.
    void Close();
    bool Active() const { return manager_ != nullptr; }
    bool IsOpen() const { return Active(); }
    // Writes the open project to `fileName` in the template format.
    void SaveToFile(const std::string &fileName) const;

    // Raises ERaveProjectError when the project is not open.
    TRaveProjectManager &ProjectManager() const;
    TRaveProjectManager *ProjectManagerOrNull() const { return manager_.get(); }

    // Project parameters: name (ASCII case ignored) to GBK value. They survive Close and Open.
    void SetParam(const std::string &name, const std::string &value);
    // The value, or an empty text when there is no such parameter.
    std::string GetParam(std::string_view name) const;
    bool HasParam(std::string_view name) const;
    void ClearParams() { params_.clear(); }
    // Names in the case first set, ordered by their lower-cased form.
    std::vector<std::string> ParamNames() const;

    // Selects the report of that Name (or, with fullName, Name or FullName; case ignored).
    // Returns false, and keeps the selection, when there is none or the project is closed.
    bool SelectReport(std::string_view name, bool fullName);
    // The selected report while it exists in the open project, else nullptr.
    TRaveReport *SelectedReport() const;

    // Generates the selected report through Engine (defined with the engine).
    void Execute();

private:
    struct Param {
        std::string name;
        std::string value;
    };
    std::string name_;
    std::string projectFile_;
    TRvNDRWriter *engine_ = nullptr;
    std::unique_ptr<TRaveProjectManager> manager_;
    std::map<std::string, Param> params_;   // key: lower-cased name
    TRaveReport *selected_ = nullptr;
};

} // namespace quillmark::pack
