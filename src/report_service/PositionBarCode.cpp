// Bar-code items of the positioned report: the kind word picks one of the pack's six classes.
#include <string>

#include "report_service/ListLayoutSupport.h"

namespace quillmark::report {

using classlib::TXmlNode;

namespace {

// The kind's component, owned by the page and not yet placed; nullptr for an unknown word.
pack::TRaveBaseBarCode *NewBarCodeOfKind(const std::string &kind, pack::TRavePage *page)
{
    if (kind == "POSTNETBARCODE")
        return pack::CreateComponent<pack::TRavePostNetBarCode>(page);
    if (kind == "I2OF5BARCODE")
        return pack::CreateComponent<pack::TRaveI2of5BarCode>(page);
    if (kind == "CODE39BARCODE")
        return pack::CreateComponent<pack::TRaveCode39BarCode>(page);
    if (kind == "CODE128BARCODE")
        return pack::CreateComponent<pack::TRaveCode128BarCode>(page);
    if (kind == "UPCBARCODE")
        return pack::CreateComponent<pack::TRaveUPCBarCode>(page);
    if (kind == "EANBARCODE")
        return pack::CreateComponent<pack::TRaveEANBarCode>(page);
    return nullptr;
}

} // namespace

void TRvReport::BuildBarCode(const std::string &TypeText, pack::TRaveBand *Band,
                             pack::TRavePage *Page, double Y, double X, double Width,
                             double Height, TXmlNode *ItemNode)
{
    const std::string kind = classlib::AsciiUpper(TypeText);
    pack::TRaveBaseBarCode *barCode = NewBarCodeOfKind(kind, Page);
    if (barCode == nullptr)
        return;
    // Named before it gets its parent.
    barCode->SetName(kind + NextNameSuffix());
    if (auto *code128 = pack::As<pack::TRaveCode128BarCode>(barCode))
        code128->SetCodePage(GetNodeAttrInt(ItemNode, "CodePage"));
    barCode->SetParent(Band);
    barCode->SetTop(Y);
    barCode->SetLeft(X);

    std::string field;
    ParamExprToDataField(ItemNode->Text(), field);
    barCode->SetDataField(field);

    barCode->SetBarWidth(GetNodeAttrFloat(ItemNode, "BarWidth"));
    if (barCode->BarWidth() < 0.005)
        barCode->SetBarWidth(0.01);

    if (Width > 0)
        barCode->SetWidth(Width);
    if (Height > 0)
        barCode->SetHeight(Height);
    layout::Announce(barCode);
}

} // namespace quillmark::report
