#pragma once
// Helpers for tests that print on the private print server (header only, so that other layers'
// tests can include it too).
#include "TestEnv.h"
#include "printing/PrinterDevice.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillmark::test::cups {

// The fixture's folder (the "full" server), from the test environment.
inline std::string FixtureDir()
{
    const char *dir = std::getenv("QM_CUPS_DIR");
    return dir ? dir : "";
}

// The folder into which a queue of the fixture writes its jobs (<job-id>.pdf).
inline std::string OutDir(const std::string &queue) { return FixtureDir() + "/out/" + queue; }

// Job ids of the PDF files that a queue has written so far.
inline std::set<int> JobFiles(const std::string &queue)
{
    std::set<int> ids;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(OutDir(queue), ec)) {
        const auto path = entry.path();
        if (path.extension() == ".pdf")
            ids.insert(std::atoi(path.stem().c_str()));
    }
    return ids;
}

// Waits until the queue writing into `outDir` has written the job's file; the path, or nothing
// after the timeout.
inline std::optional<std::string> WaitForJobFileIn(const std::string &outDir, int jobId,
                                                   int timeoutMs = 20000)
{
    const std::string path = outDir + "/" + std::to_string(jobId) + ".pdf";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return path;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

inline std::optional<std::string> WaitForJobFile(const std::string &queue, int jobId,
                                                 int timeoutMs = 20000)
{
    return WaitForJobFileIn(OutDir(queue), jobId, timeoutMs);
}

// Full paths of the PDF files that a queue has written so far.
inline std::set<std::string> JobPdfs(const std::string &queue)
{
    std::set<std::string> jobs;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(OutDir(queue), ec))
        if (entry.path().extension() == ".pdf")
            jobs.insert(entry.path().string());
    return jobs;
}

// The PDF of the first job that arrives after `before` (from JobPdfs); empty when none arrives in
// time.
inline std::string WaitForNewJobPdf(const std::string &queue, const std::set<std::string> &before,
                                    int timeoutMs = 30000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        for (const std::string &job : JobPdfs(queue))
            if (!before.count(job))
                return job;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// The title that a backend writing into `outDir` got for the job.
inline std::string JobTitleIn(const std::string &outDir, int jobId)
{
    std::string t = ReadFile(outDir + "/" + std::to_string(jobId) + ".title");
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    return t;
}

// The title that the queue's backend got for the job.
inline std::string JobTitle(const std::string &queue, int jobId)
{
    return JobTitleIn(OutDir(queue), jobId);
}

// Writes a PDF of `pages` pages of the given size (points) with a line of text on each.
inline void MakePdf(const std::string &path, double widthPt, double heightPt, int pages = 1)
{
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QSizeF(widthPt, heightPt), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i)
            writer.newPage();
        painter.drawText(QPointF(36, 36), QStringLiteral("page %1").arg(i + 1));
    }
    painter.end();
}

// "Page size:       595 x 842 pts (A4)" of page 1 as width and height in points.
inline bool PdfPageSize(const std::string &path, double &width, double &height)
{
    CommandResult r = RunCommand("pdfinfo '" + path + "' 2>/dev/null");
    auto pos = r.output.find("Page size:");
    if (r.exitCode != 0 || pos == std::string::npos)
        return false;
    return std::sscanf(r.output.c_str() + pos, "Page size: %lf x %lf", &width, &height) == 2;
}

inline int PdfPages(const std::string &path)
{
    CommandResult r = RunCommand("pdfinfo '" + path + "' 2>/dev/null");
    auto pos = r.output.find("Pages:");
    int pages = -1;
    if (pos != std::string::npos)
        std::sscanf(r.output.c_str() + pos, "Pages: %d", &pages);
    return pages;
}

// Text of a PDF (UTF-8) as pdftotext lays it out; page > 0: that page only.
inline std::string PdfText(const std::string &path, int page = 0)
{
    const std::string range =
        page > 0 ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    return RunCommand("pdftotext -layout" + range + " '" + path + "' - 2>/dev/null").output;
}

// A print server of one test's own (the fixture script into a scratch folder), for tests that
// change queues or their state. Point libcups at it with Use(), or at Socket() with cupsSetServer.
class OwnServer {
public:
    explicit OwnServer(const std::string &name, const std::string &kind = "empty")
        : dir_(ScratchDir(name)), script_(SourcePath("tests/printing/cups-fixture.sh"))
    {
        started_ = RunCommand("bash '" + script_ + "' start '" + dir_ + "' " + kind + " 2>&1").exitCode == 0;
    }
    ~OwnServer()
    {
        if (used_)
            StopUsing();
        RunCommand("bash '" + script_ + "' stop '" + dir_ + "'");
    }
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    bool Started() const { return started_; }
    // Points libcups and the printer list at this server until StopUsing (or the end).
    void Use()
    {
        saved_ = cupsServer();
        used_ = true;
        cupsSetServer(Socket().c_str());
        printing::PrinterDevice().Refresh();
    }
    void StopUsing()
    {
        used_ = false;
        cupsSetServer(saved_.c_str());
        printing::PrinterDevice().Refresh();
    }
    const std::string &Dir() const { return dir_; }
    std::string Socket() const { return dir_ + "/run/cups.sock"; }
    // Runs a CUPS command line against this server; its exit code.
    int Run(const std::string &command) const
    {
        return RunCommand("CUPS_SERVER='" + Socket() + "' " + command + " >/dev/null 2>&1").exitCode;
    }
    // Adds a queue on the Office PPD that writes into Dir()/out/<name>; query: "?delay=N".
    bool AddQueue(const std::string &name, const std::string &extra = "", const std::string &query = "") const
    {
        const std::string out = OutDir(name);
        RunCommand("mkdir -p '" + out + "' && chmod 777 '" + out + "'");
        return Run("lpadmin -p " + name + " -E -v 'qmpdf:" + out + query + "' -P '" +
                   SourcePath("tests/fixtures/printers/office.ppd") + "' " + extra) == 0;
    }
    // The folder into which its queue `queue` (from AddQueue) writes its jobs.
    std::string OutDir(const std::string &queue) const { return dir_ + "/out/" + queue; }
    // Job ids this server knows for a queue (pending and completed).
    std::set<int> Jobs(const std::string &queue) const
    {
        const auto r = RunCommand("CUPS_SERVER='" + Socket() + "' lpstat -W all -o " + queue +
                                  " 2>/dev/null");
        std::set<int> ids;
        const std::regex line(queue + "-([0-9]+)");
        for (std::sregex_iterator it(r.output.begin(), r.output.end(), line), end; it != end; ++it)
            ids.insert(std::stoi((*it)[1]));
        return ids;
    }
    // The queue's job ids that are not in `before`, in order.
    std::vector<int> NewJobs(const std::set<int> &before, const std::string &queue) const
    {
        std::vector<int> ids;
        for (int id : Jobs(queue))
            if (!before.count(id))
                ids.push_back(id);
        return ids;
    }
    std::optional<std::string> WaitForJobFile(const std::string &queue, int jobId) const
    {
        return WaitForJobFileIn(OutDir(queue), jobId);
    }
    std::string JobTitle(const std::string &queue, int jobId) const
    {
        return JobTitleIn(OutDir(queue), jobId);
    }

private:
    std::string dir_, script_, saved_;
    bool started_ = false, used_ = false;
};

} // namespace quillmark::test::cups
