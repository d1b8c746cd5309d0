/*
 * Shows one page of the stream in a scroll area, drawn as an image at the current zoom. RenderPage
 * makes the image through RenderImage, and UpdateWidget then creates or resizes the widget that
 * paints it with margin and shadow. That widget reads the preview's own image through a pointer,
 * so the preview removes it before it goes away or moves to another scroll area. The zoom factor
 * methods only compute a percentage; SetZoomFactor applies one.
 */
#include "pack/RenderPreview.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quillmark::pack {

namespace {

constexpr double kMinZoom = 10.0;
constexpr double kMaxZoom = 200.0;

// The widget in the scroll area: shadow, then the drawn page, on a transparent ground.
class PageWidget : public QWidget {
public:
    PageWidget(const QImage *image, int margin, int shadow)
        : image_(image), margin_(margin), shadow_(shadow)
    {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setAutoFillBackground(false);
    }
    void SetGeometry(int margin, int shadow)
    {
        margin_ = margin;
        shadow_ = shadow;
        const QSize page = image_->deviceIndependentSize().toSize();
        // The margin counts on both sides and the shadow once: a page 800 wide with margin 40 and
        // shadow 4 needs 884. The update() is needed because a new page of the same size would not
        // cause a repaint through resize().
        resize(page.width() + 2 * margin_ + shadow_, page.height() + 2 * margin_ + shadow_);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (image_->isNull())
            return;
        QPainter p(this);
        const QSize page = image_->deviceIndependentSize().toSize();
        // The page covers most of this rectangle, which leaves a black strip on the right and at
        // the bottom.
        if (shadow_ > 0)
            p.fillRect(margin_ + shadow_, margin_ + shadow_, page.width(), page.height(), Qt::black);
        p.drawImage(margin_, margin_, *image_);
    }

private:
    const QImage *image_;
    int margin_;
    int shadow_;
};

} // namespace

TRvRenderPreview::TRvRenderPreview() = default;

TRvRenderPreview::~TRvRenderPreview()
{
    // takeWidget() hands ownership back, so the widget is deleted here. The test leaves a widget
    // alone that someone else has put into the scroll area.
    if (scrollBox_ && pageWidget_ && scrollBox_->widget() == pageWidget_)
        delete scrollBox_->takeWidget();
}

void TRvRenderPreview::SetScrollBox(QScrollArea *scrollBox)
{
    if (scrollBox_ == scrollBox)
        return;
    if (scrollBox_ && pageWidget_ && scrollBox_->widget() == pageWidget_)
        delete scrollBox_->takeWidget();
    scrollBox_ = scrollBox;
    pageWidget_ = nullptr;
    if (pageDrawn_)
        UpdateWidget();
}

double TRvRenderPreview::ScreenDpi() const
{
    return scrollBox_ ? scrollBox_->logicalDpiX() : 96.0;
}

void TRvRenderPreview::SetZoomFactor(double percent)
{
    // A NaN would pass through clamp unchanged and spoil the later sizes.
    if (!std::isfinite(percent))
        return;
    const double zoom = std::clamp(percent, kMinZoom, kMaxZoom);
    zoom_ = zoom;
    // A handler replaces the redraw, so with OnZoomChange set the new zoom shows only once the
    // handler renders.
    if (OnZoomChange)
        OnZoomChange();
    else if (pageDrawn_)
        Redraw();
}

double TRvRenderPreview::ZoomPageWidthFactor() const
{
    if (!PageStream || PageStream->Empty() || !scrollBox_)
        return zoom_;
    const TStreamPage &page = PageStream->Page(std::max(0, currentPage_ - 1));
    const double available = scrollBox_->viewport()->width() - ShadowDepth -
                             scrollBox_->verticalScrollBar()->sizeHint().width();
    // Widths include the margins: 8.5 inches with 5 percent give 9.35 inches, or 897.6 pixels at
    // 96, so 980 available pixels yield about 109 percent.
    const double inches = page.Width * (1.0 + 2.0 * MarginPercent / 100.0);
    if (inches <= 0)
        return zoom_;
    return std::clamp(available / (inches * ScreenDpi()) * 100.0, kMinZoom, kMaxZoom);
}

double TRvRenderPreview::ZoomPageFactor() const
{
    if (!PageStream || PageStream->Empty() || !scrollBox_)
        return zoom_;
    const TStreamPage &page = PageStream->Page(std::max(0, currentPage_ - 1));
    // The margin above and below also comes from the page's width, as in UpdateWidget. The smaller
    // of the two ratios wins, so that the whole page fits.
    const double margin = page.Width * MarginPercent / 100.0;
    const double w = page.Width + 2 * margin, h = page.Height + 2 * margin;
    if (w <= 0 || h <= 0)
        return zoom_;
    const double dpi = ScreenDpi();
    const double zx = (scrollBox_->viewport()->width() - ShadowDepth) / (w * dpi);
    const double zy = (scrollBox_->viewport()->height() - ShadowDepth) / (h * dpi);
    return std::clamp(std::min(zx, zy) * 100.0, kMinZoom, kMaxZoom);
}

void TRvRenderPreview::Render()
{
    RenderPage(1);
}

void TRvRenderPreview::RenderPage(int n)
{
    const int count = Pages();
    if (count <= 0) {
        currentPage_ = 0;
        pageDrawn_ = false;
        pageImage_ = QImage();
        // The image is null now, so this shrinks the widget to nothing. OnPageChange is not called
        // on this path.
        if (pageWidget_)
            static_cast<PageWidget *>(pageWidget_.data())->SetGeometry(0, 0);
        return;
    }
    currentPage_ = std::clamp(n, 1, count);
    // Drawn at the screen's pixel ratio, so that a page is as sharp as the controls round it.
    const double ratio = scrollBox_ ? scrollBox_->devicePixelRatioF() : 1.0;
    const double dpi = ScreenDpi() * zoom_ / 100.0;
    // At zoom 150, 96 dots per inch and ratio 2 the image is made at 288 and, with its ratio set,
    // still measures as at 144.
    pageImage_ = RenderImage(currentPage_, dpi * ratio);
    pageImage_.setDevicePixelRatio(ratio);
    pageDrawn_ = true;
    UpdateWidget();
    if (OnPageChange)
        OnPageChange();
}

void TRvRenderPreview::Redraw()
{
    if (currentPage_ >= 1)
        RenderPage(currentPage_);
}

void TRvRenderPreview::UpdateWidget()
{
    if (!scrollBox_)
        return;
    const int margin = static_cast<int>(
        std::lround(pageImage_.deviceIndependentSize().width() * MarginPercent / 100.0));
    // setWidget() passes ownership to the scroll area, which deletes the widget it held before.
    // Later pages reuse this widget, since it reads pageImage_ by pointer.
    if (!pageWidget_ || scrollBox_->widget() != pageWidget_) {
        auto *widget = new PageWidget(&pageImage_, margin, ShadowDepth);
        scrollBox_->setWidgetResizable(false);
        scrollBox_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        scrollBox_->setWidget(widget);
        pageWidget_ = widget;
    }
    static_cast<PageWidget *>(pageWidget_.data())->SetGeometry(margin, ShadowDepth);
}

} // namespace quillmark::pack
