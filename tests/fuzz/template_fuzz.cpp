// The template loader. The input is a template file. Checks: a template that is refused says
// why (ERaveTemplateError with a message, nothing else escapes); a template that loads saves to
// a file that loads again into the same project (saving the reloaded one gives the same bytes).
#include "FuzzSupport.h"

#include "pack/RavePack.h"

using namespace quillmark;
using quillmark::fuzz::Check;

namespace {
constexpr const char *Target = "template";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Setup();
    const std::string file = fuzz::ScratchDir() + "template.xml";
    fuzz::WriteBytes(file, fuzz::AsText(data, size));

    pack::TRaveProjectManager manager;
    try {
        pack::LoadTemplateFile(file, manager);
    } catch (const pack::ERaveTemplateError &e) {
        Check(*e.what() != '\0', Target, "a refused template gave an empty message");
        return 0;
    }

    const std::string saved = pack::SaveTemplateText(manager);
    const std::string savedFile = fuzz::ScratchDir() + "template-saved.xml";
    fuzz::WriteBytes(savedFile, saved);
    pack::TRaveProjectManager again;
    try {
        pack::LoadTemplateFile(savedFile, again);
    } catch (const pack::ERaveTemplateError &e) {
        fuzz::Fail(Target, std::string("a saved template does not load again: ") + e.what());
    }
    Check(pack::SaveTemplateText(again) == saved, Target,
          "a saved template loads as another project (its save differs)");
    return 0;
}
