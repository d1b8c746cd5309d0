// The page-setup dialog is not part of the library yet: every call reports that honestly, so
// a direct print that asks for the dialog fails with this message instead of printing
// settings the user never saw.
#include "output/RvFormSetupDialog.h"

namespace quillmark::output {

bool ShowSetupForm(const std::string & /*SetupFile*/, const std::string & /*ConfigFile*/,
                   int /*PageCount*/, int /*Copies*/, int /*Scale*/, TPrintConfig & /*Config*/,
                   std::string &Msg, int /*Mode*/)
{
    Msg = SetupDialogUnavailableMessage;
    return false;
}

} // namespace quillmark::output
