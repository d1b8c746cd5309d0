// The library's own memo classes.
#include "report_service/RvMemo.h"

namespace quillmark::report {

TRaveMemo::TRaveMemo(pack::TRaveComponent *owner) : pack::TRaveMemoBase(owner) {}
TRaveMemo::~TRaveMemo() = default;

TRaveDataMemo::TRaveDataMemo(pack::TRaveComponent *owner) : pack::TRaveDataMemoBase(owner) {}
TRaveDataMemo::~TRaveDataMemo() = default;

} // namespace quillmark::report
