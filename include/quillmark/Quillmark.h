#pragma once
// The exported functions of libquillmark.so.
//
// Every function has C linkage, so a host finds it by its plain name with dlsym() (the function
// pointer types below match), or calls it directly when it links the library. The host is a Qt 6
// program on the same toolchain: strings are GBK text in std::string, `ErrMsg` receives the
// failure message, data sets and string lists are the class-library layer's objects (nullptr
// for none), and the library never frees what the host passes in.
//
// All functions run on the host's GUI thread (a QApplication must exist) and never throw.
#include <cstdint>
#include <string>

class QWidget;

namespace quillmark::classlib {
class TDataSet;
class TStrings;
} // namespace quillmark::classlib

#if defined(__GNUC__)
#define QUILLMARK_EXPORT __attribute__((visibility("default")))
#else
#define QUILLMARK_EXPORT
#endif

namespace quillmark {

// A method pointer of the shape of a notify event with one object argument: the host calls
// Code(Data, Sender). The embedded preview hands its print method back this way.
using TNotifyCode = void (*)(void *Data, void *Sender);
struct TPrintEvent {
    TNotifyCode Code = nullptr;
    void *Data = nullptr;
};

} // namespace quillmark

namespace quillmark::report {

extern "C" {

// Shows a report in the embedded preview window, docked into PreviewParent (which owns it:
// destroying the control destroys the window and its report), and returns while the window
// stays open. The window of an earlier call is freed first. PrintEvent: in, any value (kept when
// the run does not get as far as the window); out, the window's print method, which prints
// what the window shows (page-setup dialog first when ShowSetup is set). The host may keep it
// and call it at any time on its user-interface thread: once the window has gone (closed by
// the user, destroyed with PreviewParent, or replaced by a later call) the call does nothing
// and returns: no print job, no dialog, no message. Data is a token, not a pointer.
// Offsets, orientation, sort order and "datacount" as in PrintReportEx.
// `Reserved` is never read.
QUILLMARK_EXPORT bool ShowNoFormReport(QWidget *PreviewParent, const std::string &ReportFile,
                                       const std::string &ConfigFile,
                                       const std::string &SetupFile, classlib::TDataSet *DataSet,
                                       classlib::TStrings *Params, TPrintEvent &PrintEvent,
                                       std::string &ErrMsg, classlib::TStrings *Pictures,
                                       classlib::TStrings *Options, double OffSetX,
                                       double OffSetY, int32_t Orient, bool ShowSetup,
                                       int32_t Reserved);

// Prints a report directly (Preview false) or shows it in the modal preview (Preview true).
// Orientation and offsets come from the print-settings file. `Reserved` is never read.
QUILLMARK_EXPORT bool PrintReport(const std::string &ReportFile, const std::string &ConfigFile,
                                  const std::string &SetupFile, bool Preview, bool ShowSetup,
                                  int32_t Reserved, classlib::TDataSet *DataSet,
                                  classlib::TStrings *Params, std::string &ErrMsg,
                                  classlib::TStrings *Pictures);

// As PrintReport, with the offsets (mm, kept within -200..200), the orientation (0 portrait,
// 1 landscape) and the sort order ("SortFields" of Options) given by the caller, and the
// parameter "datacount" handed to the list report.
QUILLMARK_EXPORT bool PrintReportEx(const std::string &ReportFile, const std::string &ConfigFile,
                                    const std::string &SetupFile, bool Preview, bool ShowSetup,
                                    int32_t Reserved, classlib::TDataSet *DataSet,
                                    classlib::TStrings *Params, double OffSetX, double OffSetY,
                                    int32_t Orient, std::string &ErrMsg,
                                    classlib::TStrings *Pictures, classlib::TStrings *Options);

// True when a printer named in the print-settings file (or else the selected one) is ready.
QUILLMARK_EXPORT bool CheckPrinter(const std::string &SetupFile, std::string &ErrMsg);

// Column configuration of a list ("RvCustom") or account ("RvAccount") configuration.
// FieldList: one line per column, "1"/"0" followed by its title; FieldMap: Field=Title.
// A nullptr list is created and belongs to the host afterwards.
QUILLMARK_EXPORT bool GetConfigFieldList(const std::string &ConfigFile,
                                         classlib::TStrings *&FieldList,
                                         classlib::TStrings *&FieldMap, std::string &ErrMsg);
// States: one "1" (shown) or "0" (hidden) per column.
QUILLMARK_EXPORT bool SetConfigFieldList(const std::string &ConfigFile, const std::string &States,
                                         std::string &ErrMsg);
// Titles: FieldName=Title lines.
QUILLMARK_EXPORT bool SetConfigFieldTitle(const std::string &ConfigFile,
                                          classlib::TStrings *Titles, std::string &ErrMsg);
// Titles: ColumnNumber=Title lines (1 = the first column).
QUILLMARK_EXPORT bool SetConfigIndexTitle(const std::string &ConfigFile,
                                          classlib::TStrings *Titles, std::string &ErrMsg);
// Kept for hosts that call it: returns true and does nothing.
QUILLMARK_EXPORT bool ConfigAdjustPos(const std::string &ConfigFile, int32_t Reserved);

} // extern "C"

// Pointer types for dlsym().
using ShowNoFormReportFunc = decltype(&ShowNoFormReport);
using PrintReportFunc = decltype(&PrintReport);
using PrintReportExFunc = decltype(&PrintReportEx);
using CheckPrinterFunc = decltype(&CheckPrinter);
using GetConfigFieldListFunc = decltype(&GetConfigFieldList);
using SetConfigFieldListFunc = decltype(&SetConfigFieldList);
using SetConfigFieldTitleFunc = decltype(&SetConfigFieldTitle);
using SetConfigIndexTitleFunc = decltype(&SetConfigIndexTitle);
using ConfigAdjustPosFunc = decltype(&ConfigAdjustPos);

} // namespace quillmark::report
