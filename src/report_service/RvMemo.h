#pragma once
// The library's own memo classes. They have the properties and behaviour of the pack's memo and
// data memo, but are distinct classes: the print-scale correction moves components of the
// pack's exact classes only, so the memos that the layout builders create stay where they are.
#include "pack/RaveText.h"

namespace quillmark::report {

class TRaveMemo : public pack::TRaveMemoBase {
public:
    explicit TRaveMemo(pack::TRaveComponent *owner);
    ~TRaveMemo() override;
};

class TRaveDataMemo : public pack::TRaveDataMemoBase {
public:
    explicit TRaveDataMemo(pack::TRaveComponent *owner);
    ~TRaveDataMemo() override;
};

} // namespace quillmark::report
