#pragma once
// The library's exported functions (declared in quillmark/Quillmark.h) and the probes of a
// report configuration that the output layer uses. The probes' callers use the result (and the
// lists of GetConfigFieldList), never the message.
#include <string>

#include "quillmark/Quillmark.h"

namespace quillmark::report {

// The configuration has a column to choose: its DataView band holds a "DataField" child.
// An empty ConfigFile gives true with ErrMsg untouched.
bool CheckConfigDataField(const std::string &ConfigFile, std::string &ErrMsg);
// The configuration's root Type is "RvPosition" (ASCII case ignored, untrimmed).
bool IsPositionConfig(const std::string &ConfigFile, std::string &ErrMsg);
// The configuration's root Type is "RvModel" (ASCII case ignored, untrimmed).
bool IsModelConfig(const std::string &ConfigFile, std::string &ErrMsg);

// The fixed messages of the report requests when an exception ends them.
inline constexpr const char *PrintReportFailedMessage = "打印过程中出现错误！";
inline constexpr const char *PrintReportExFailedMessage =
    "打印过程中出现错误，请检查打印机是否已联接！";
inline constexpr const char *PreviewFailedMessage = "预览过程中出现错误！";

// Message of the column exports when the configuration cannot be written back.
inline constexpr const char *ConfigSaveFailedMessage = "配置文件保存失败！";

} // namespace quillmark::report
