#pragma once
// The class library's application object: owner of process-wide components (the project, the
// page-stream writer, the data-set connection) and the registry of their names.
#include <string>
#include <unordered_map>

namespace quillmark::classlib {

class TApplication {
public:
    static TApplication &Instance();

    // Registers a component name (ASCII case ignored); a second component of the same name
    // raises EComponentError. An empty name is never registered.
    void RegisterComponentName(const std::string &name, const void *component);
    // Removes the name when it belongs to `component`; otherwise does nothing.
    void UnregisterComponentName(const std::string &name, const void *component);
    const void *FindComponent(const std::string &name) const;

private:
    std::unordered_map<std::string, const void *> names_;   // key: lower-cased name
};

} // namespace quillmark::classlib
