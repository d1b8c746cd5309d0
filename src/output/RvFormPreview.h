#pragma once
// Run drivers: every run generates the whole report into a new in-memory page stream of the
// report's writer; a direct print then prints the chosen page range, one print job per copy.
// The pieces every driver shares (the common preamble, generation under the progress window,
// releasing the stream) are public so that the preview drivers build on them.
#include <string>

namespace quillmark::pack {
class TRvNDRWriter;
class TRvPageStream;
} // namespace quillmark::pack

namespace quillmark::report {
class TRvReport;
}

namespace quillmark::output {

// Common preamble of every driver: Generated := True, the project opened when it is closed, the
// writer set to generate all pages (FirstPage 1, LastPage 9999, StreamMode smUser, no file) into
// a new empty page stream, which it returns. The stream the writer held before is not released:
// the window that shows it, or the driver that made it, releases it.
// Raises when the report has no project or writer.
pack::TRvPageStream *BeginReportRun(report::TRvReport &Report);

// The progress window of a run, shown as soon as the run starts (before the data is sorted),
// so that the user sees it at once; the driver's generation under the progress window takes it
// over. When the scope ends the window is freed, unless a driver took it over (which frees it).
class TStatusAhead {
public:
    TStatusAhead();
    ~TStatusAhead();
    TStatusAhead(const TStatusAhead &) = delete;
    TStatusAhead &operator=(const TStatusAhead &) = delete;
};

// Generation under the progress window, as a scope:
//   construction  RvStatusForm := a new progress window without owner (or the one shown ahead
//                 for this run), its StatusLabel handed to the writer, the window shown
//                 modeless and painted;
//   Generate()    the project generates every page into the writer's stream, the writer
//                 writing its progress text into the label, which the window paints as it
//                 goes (throttled, the last page always);
//   Close()       closes the progress window (closing releases it);
//   destruction   frees the progress window if it still exists, then clears the writer's
//                 StatusLabel, also when a step raised.
class TStatusGeneration {
public:
    explicit TStatusGeneration(report::TRvReport &Report);
    ~TStatusGeneration();
    TStatusGeneration(const TStatusGeneration &) = delete;
    TStatusGeneration &operator=(const TStatusGeneration &) = delete;

    void Generate();
    void Close();

private:
    report::TRvReport &report_;
};

// Releases the writer's current page stream (if any); the writer then holds none.
void ReleasePageStream(pack::TRvNDRWriter &Writer);

// The modal preview's re-run: a fresh page stream in the writer, generated under the progress
// window. The project stays open and nothing is released (the window takes the new stream and
// releases the old one); on failure the writer keeps the new, possibly incomplete stream.
bool GenerateReport(report::TRvReport &Report);

// Prints the report on the current printer: all pages are generated, then the page range of
// the report's PrintConfig (Valid and RangeType not 0: PageFrom..PageTo, else all) is printed
// Copies times (below 1 counts as 1), each copy a print job of its own. Msg is set empty and
// nothing else writes it. Raises on failure after its clean-up; jobs already sent stay sent.
// While it prints, the progress window shows the page being printed (PrintStatusText).
bool PrintReportDirect(report::TRvReport &Report, std::string &Msg);

// The progress text while page `page` of a direct print is made and sent (GBK).
std::string PrintStatusText(int page);

} // namespace quillmark::output
