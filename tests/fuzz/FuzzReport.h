#pragma once
// A report request as PrintReport makes it, run through the driver that only generates the
// pages (the preview's generation, no window and no printer), for the entry points that reach
// the configuration loader, the layout builders and the applied print settings.
#include <string>

#include "output/RvFormSetup.h"

namespace quillmark::fuzz {

// The template every configuration runs in: one data view "Orders" and one report
// "OrderList" for "RvModel" configurations; the built report types build into it.
const std::string &TemplateFile();

// Runs ConfigFile with the given print settings over a small data set holding the fields
// named in the configuration's columns. Returns the request's result; ErrMsg as the request
// reports it. Exceptions of the report object become the request's fixed message, as in
// the exported functions. Aborts when a successful run left the writer at a scale that prints
// nothing or nonsense (not positive, not finite, above 10,000 %).
bool GenerateReport(const std::string &ConfigFile, const output::TPrintConfig &Settings,
                    std::string &ErrMsg);

} // namespace quillmark::fuzz
