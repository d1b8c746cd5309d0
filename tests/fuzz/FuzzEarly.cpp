// AFL++ build only, compiled without instrumentation: starts the application before the fork
// server does (its first instrumented instruction), so every input runs in a fork of a process
// that has already loaded Qt, its platform plugin and the fonts.
#include "FuzzEnvironment.h"

__attribute__((constructor(101))) static void StartBeforeForkServer()
{
    quillmark::fuzz::StartApplication();
}
