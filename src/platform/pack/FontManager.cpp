#include "pack/FontManager.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <unordered_map>

#include "classlib/Gbk.h"
#include "pack/RaveErrors.h"
#include "pack/RaveFont.h"

namespace quillmark::pack {

namespace {

// Metrics are taken at a fixed logical resolution so that widths never depend on the screen.
constexpr int kDpi = 1360;

class MetricsCache {
public:
    MetricsCache() : device_(1, 1, QImage::Format_ARGB32)
    {
        int dotsPerMeter = static_cast<int>(kDpi / 0.0254 + 0.5);
        device_.setDotsPerMeterX(dotsPerMeter);
        device_.setDotsPerMeterY(dotsPerMeter);
        // Fallback when the shipped fontconfig file is not active.
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("SimSun"), QStringLiteral("AR PL SungtiL GB"));
        QFont::insertSubstitution(classlib::toQString("宋体"), QStringLiteral("AR PL SungtiL GB"));
    }

    const QFontMetricsF &Get(std::string_view face, double size, TFontStyles style)
    {
        key_.assign(face);
        key_.push_back('\0');
        key_.append(std::to_string(size));
        key_.push_back('\0');
        key_.push_back(static_cast<char>('0' + (style & 15)));
        auto found = cache_.find(key_);
        if (found != cache_.end()) return *found->second;
        QFont font(classlib::toQString(face));
        font.setPointSizeF(size > 0 ? size : 1.0);
        font.setBold(style & fsBold);
        font.setItalic(style & fsItalic);
        font.setUnderline(style & fsUnderline);
        font.setStrikeOut(style & fsStrikeOut);
        font.setHintingPreference(QFont::PreferNoHinting);
        auto metrics = std::make_unique<QFontMetricsF>(font, &device_);
        const QFontMetricsF &ref = *metrics;
        cache_.emplace(key_, std::move(metrics));
        return ref;
    }

private:
    QImage device_;
    std::string key_;
    std::unordered_map<std::string, std::unique_ptr<QFontMetricsF>> cache_;
};

MetricsCache *gCache = nullptr;

// Fonts must not outlive the application object: the cache goes with it (a later application
// builds a new one).
void ReleaseCache()
{
    delete gCache;
    gCache = nullptr;
}

// A host that unloads the library while its application still runs gets the fonts back, and
// the application must not call into the unloaded library.
struct CacheRelease {
    ~CacheRelease()
    {
        if (gCache != nullptr) {
            qRemovePostRoutine(ReleaseCache);
            if (QGuiApplication::instance() != nullptr) ReleaseCache();
        }
    }
} gCacheRelease;

MetricsCache &Cache()
{
    if (QGuiApplication::instance() == nullptr)
        throw ERaveError("字体管理器需要一个 QGuiApplication");
    if (gCache == nullptr) {
        gCache = new MetricsCache;
        qAddPostRoutine(ReleaseCache);
    }
    return *gCache;
}

} // namespace

TRPFontManager &TRPFontManager::Instance()
{
    static TRPFontManager manager;
    return manager;
}

double TRPFontManager::TextWidth(std::string_view faceName, double sizePoints, TFontStyles style,
                                 std::string_view text)
{
    if (text.empty()) return 0.0;
    const QFontMetricsF &metrics = Cache().Get(faceName, sizePoints, style);
    double pixels = metrics.horizontalAdvance(classlib::toQString(text));
    return pixels * 136.0 / kDpi;
}

double FontLineHeightInch(std::string_view faceName, double sizePoints, TFontStyles style)
{
    return Cache().Get(faceName, sizePoints, style).height() / kDpi;
}

double TRaveFont::TextWidthInch(std::string_view text) const
{
    return TRPFontManager::Instance().TextWidth(name_, size_, style_, text) / 136.0;
}

double TRaveFont::LineHeightInch() const { return FontLineHeightInch(name_, size_, style_); }

} // namespace quillmark::pack
