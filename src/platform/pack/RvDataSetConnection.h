#pragma once
// The data-set connection: a named bridge from data views to a data set of the class library.
// Its name is registered with the application object's component-name registry, so a second
// connection of the same name cannot exist at the same time.
#include <string>
#include <string_view>

#include "classlib/DataSet.h"

namespace quillmark::pack {

class TRvDataSetConnection {
public:
    TRvDataSetConnection() = default;
    ~TRvDataSetConnection();
    TRvDataSetConnection(const TRvDataSetConnection &) = delete;
    TRvDataSetConnection &operator=(const TRvDataSetConnection &) = delete;

    const std::string &Name() const { return name_; }
    // Registers the new name (ASCII case ignored) and releases the old one. A name another
    // component holds raises ERaveNameError and leaves the connection as it was; so does a
    // name that is not an identifier. An empty name unregisters.
    void SetName(const std::string &name);

    classlib::TDataSet *DataSet() const { return dataSet_; }
    void SetDataSet(classlib::TDataSet *dataSet) { dataSet_ = dataSet; }   // not owned

    // The live connection of that name (ASCII case ignored), or nullptr.
    static TRvDataSetConnection *Find(std::string_view name);
    // The only live named connection when there is exactly one, else nullptr.
    static TRvDataSetConnection *Single();

private:
    std::string name_;
    classlib::TDataSet *dataSet_ = nullptr;
};

} // namespace quillmark::pack
