#pragma once
// The process environment of every entry point: what a host would have (no display, the
// project's fonts) and a print server that does not exist, so nothing reaches the machine's own
// queues. Internal linkage on purpose: the AFL++ build compiles one copy without
// instrumentation (FuzzEarly.cpp), and that copy must not be merged with the others.
#include <QApplication>
#include <QFontDatabase>
#include <cstdlib>

namespace quillmark::fuzz {

[[maybe_unused]] static void SetEnvironment()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef QM_FUZZ_FONTCONFIG
    setenv("FONTCONFIG_FILE", QM_FUZZ_FONTCONFIG, 0);
#endif
    setenv("CUPS_SERVER", "/nonexistent/quillmark-fuzz-cups.sock", 0);
    setenv("LC_ALL", "C.UTF-8", 0);
}

// For the AFL++ build, which has no main of its own before the fork server: the application
// is never destroyed.
[[maybe_unused]] static void StartApplication()
{
    if (QCoreApplication::instance())
        return;
    SetEnvironment();
    static int argc = 1;
    static char name[] = "quillmark-fuzz";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);   // lives as long as the process
    QFontDatabase::families();      // loads the font configuration once
}

} // namespace quillmark::fuzz
