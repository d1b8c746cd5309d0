#pragma once
// Helpers for tests that print on the private print server (header only, so that other layers'
// tests can include it too).
#include "TestEnv.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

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

// Waits until the queue has written the job's file; the path, or nothing after the timeout.
inline std::optional<std::string> WaitForJobFile(const std::string &queue, int jobId,
                                                 int timeoutMs = 20000)
{
    const std::string path = OutDir(queue) + "/" + std::to_string(jobId) + ".pdf";
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return path;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// The title that the queue's backend got for the job.
inline std::string JobTitle(const std::string &queue, int jobId)
{
    std::string t = ReadFile(OutDir(queue) + "/" + std::to_string(jobId) + ".title");
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    return t;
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

// A print server of one test's own (the fixture script into a scratch folder), for tests that
// change queues or their state. Point libcups at Socket() with cupsSetServer.
class OwnServer {
public:
    explicit OwnServer(const std::string &name, const std::string &kind = "empty")
        : dir_(ScratchDir(name)), script_(SourcePath("tests/printing/cups-fixture.sh"))
    {
        started_ = RunCommand("bash '" + script_ + "' start '" + dir_ + "' " + kind + " 2>&1").exitCode == 0;
    }
    ~OwnServer() { RunCommand("bash '" + script_ + "' stop '" + dir_ + "'"); }
    OwnServer(const OwnServer &) = delete;
    OwnServer &operator=(const OwnServer &) = delete;

    bool Started() const { return started_; }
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
        const std::string out = dir_ + "/out/" + name;
        RunCommand("mkdir -p '" + out + "' && chmod 777 '" + out + "'");
        return Run("lpadmin -p " + name + " -E -v 'qmpdf:" + out + query + "' -P '" +
                   SourcePath("tests/fixtures/printers/office.ppd") + "' " + extra) == 0;
    }

private:
    std::string dir_, script_;
    bool started_ = false;
};

} // namespace quillmark::test::cups
