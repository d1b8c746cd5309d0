#pragma once
// The screen preview: draws one page of a page stream into a scroll area, at a zoom.
// Text is drawn exactly as the stream says (the base renderer's rules).
#include <QImage>
#include <QPointer>
#include <QScrollArea>   // QPointer needs the complete type wherever the class is used
#include <functional>

#include "pack/Render.h"

class QWidget;

namespace quillmark::pack {

class TRvRenderPreview : public TRPRender {
public:
    TRvRenderPreview();
    ~TRvRenderPreview() override;

    // Settings.
    double ZoomInc = 10.0;        // percentage points of ZoomIn / ZoomOut
    int PageInc = 1;              // pages of NextPage / PrevPage
    int ShadowDepth = 3;          // pixels of the page's shadow
    double MarginPercent = 0.0;   // grey margin round the page, percent of the page's width

    // The scroll area drawn into (not owned); the preview puts its page widget into it.
    void SetScrollBox(QScrollArea *scrollBox);
    QScrollArea *ScrollBox() const { return scrollBox_; }

    // Zoom in percent, kept within 10 and 200. Setting it raises OnZoomChange; the page is
    // redrawn by the handler (or by the preview itself when there is no handler).
    double ZoomFactor() const { return zoom_; }
    void SetZoomFactor(double percent);
    void ZoomIn() { SetZoomFactor(zoom_ + ZoomInc); }
    void ZoomOut() { SetZoomFactor(zoom_ - ZoomInc); }
    // Zoom factors at which the current page's width, or the whole page, fits the scroll area.
    double ZoomPageWidthFactor() const;
    double ZoomPageFactor() const;

    int Pages() const { return PageStream ? PageStream->PageCount() : 0; }
    int CurrentPage() const { return currentPage_; }   // 1-based; 0 before the first drawing
    bool PageDrawn() const { return pageDrawn_; }

    // Draws the first page.
    void Render();
    // Draws page n, kept within 1 and the page count.
    void RenderPage(int n);
    void NextPage() { RenderPage(currentPage_ + PageInc); }
    void PrevPage() { RenderPage(currentPage_ - PageInc); }
    // Draws the current page again (at the current zoom).
    void Redraw();

    // Raised whenever a page is drawn, and when the zoom changes.
    std::function<void()> OnPageChange;
    std::function<void()> OnZoomChange;

    // The drawn page as it is shown (for pictures and tests).
    const QImage &PageImage() const { return pageImage_; }
    // Pixels per inch of the screen at zoom 100.
    double ScreenDpi() const;

private:
    void UpdateWidget();
    QPointer<QScrollArea> scrollBox_;
    QPointer<QWidget> pageWidget_;
    double zoom_ = 100.0;
    int currentPage_ = 0;
    bool pageDrawn_ = false;
    QImage pageImage_;
};

} // namespace quillmark::pack
