#pragma once
// Is any printer installed, and is the chosen one present and idle.
#include <string>

namespace quillmark::output {

// The global printer device lists at least one printer; any error gives false.
bool HasPrinters();
// A fresh enumeration of the print server lists at least one printer.
bool PrinterInstalled();
// True when the printer is found and its status is 0 (idle, accepting jobs, no reason that keeps
// a job from printing); otherwise false with the message of the step that failed in Msg.
// Msg is left alone on success.
bool CheckPrinterState(const std::string &PrinterName, std::string &Msg);
// The same with ASCII colons and brackets in its messages.
bool CheckPrinterStateEx(const std::string &PrinterName, std::string &Msg);

} // namespace quillmark::output
