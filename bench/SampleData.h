#pragma once
// The sample sales data of examples/list at any size, for the benchmarks that run the list
// report the way a host does.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "classlib/Strings.h"

namespace quillmark::bench {

// A fresh SQLite file `name`-n.db in the temporary folder, made by the sample data script
// `script` with its record count changed to n.
inline std::string MakeSalesDatabase(const std::filesystem::path &script, int n, const std::string &name)
{
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    std::string sql = text.str();
    const std::string bound = "WHERE i < 200";
    sql.replace(sql.find(bound), bound.size(), "WHERE i < " + std::to_string(n));
    const std::filesystem::path db = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(n) + ".db");
    std::filesystem::remove(db);
    sqlite3 *handle = nullptr;
    sqlite3_open(db.c_str(), &handle);
    char *error = nullptr;
    if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "sample data: %s\n", error);
        std::exit(1);
    }
    sqlite3_close(handle);
    return db.string();
}

// The parameters the list report's header and footer show.
inline void FillSalesParams(classlib::TStrings &params)
{
    params.Add("Company=北京华联商贸有限公司");
    params.Add("Period=2026年");
    params.Add("Dept=销售部");
    params.Add("Maker=张伟");
    params.Add("PrintDate=2026-12-27");
}

} // namespace quillmark::bench
