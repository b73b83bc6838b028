/*
 * Resolves text for one fixed locale, falling back to the "zh-CN" reference dictionary when a key
 * is missing or its text is empty. The result is then interpolated with the given values. create()
 * is the QML singleton factory. It reuses an instance stored on the JS engine under the class
 * name, and otherwise builds one from the build's market region.
 */
#include "core/i18n/I18n.h"

#include "core/i18n/Interpolate.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <kelo/BuildSettings.h>

namespace kelo::i18n {

// Delegates to the general constructor with the build's market region and the compiled-in
// dictionaries.
I18n::I18n(QObject *parent)
    : I18n(getInitialLocale(QString::fromUtf8(kelo::build::kMarketRegion)), RESOURCES(), parent)
{
}

I18n::I18n(QString locale, Resources resources, QObject *parent)
    : QObject(parent)
    , m_locale(std::move(locale))
    , m_current(resources.value(m_locale))
    , m_reference(resources.value(QString::fromUtf16(kReferenceLocale)))
{
}

I18n *I18n::create(QQmlEngine *qmlEngine, QJSEngine *jsEngine)
{
    Q_UNUSED(qmlEngine)
    // An instance the composition root handed over is shared; the engine must not delete it.
    auto *provided = qobject_cast<I18n *>(jsEngine->property(staticMetaObject.className()).value<QObject *>());
    if (provided != nullptr) {
        QJSEngine::setObjectOwnership(provided, QJSEngine::CppOwnership);
        return provided;
    }
    // With no instance handed over, this builds a fresh instance from the build's market region
    // and the compiled-in dictionaries.
    return new I18n(nullptr);
}

QString I18n::t(const QString &key, const QVariantMap &values) const
{
    QString text = m_current.value(key);
    // An empty text counts as missing, so a key present in the current locale with "" still falls
    // back to the reference.
    if (text.isEmpty()) {
        text = m_reference.value(key);
    }
    return interpolate(text, values);
}

QString I18n::tp(const QString &stem, double count, const QVariantMap &values) const
{
    QVariantMap withCount = values;
    // A "count" supplied by the caller is kept, so the display value can differ from the number
    // that chooses the plural form.
    if (!withCount.contains(QStringLiteral("count"))) {
        withCount.insert(QStringLiteral("count"), count);
    }
    // Only exactly 1 selects "_one"; 0, 1.5 and 2 select "_other". For example, tp("chat.unread",
    // 3) looks up "chat.unread_other" with count 3.
    const QString suffix = count == 1 ? QStringLiteral("_one") : QStringLiteral("_other");
    return t(stem + suffix, withCount);
}

} // namespace kelo::i18n
