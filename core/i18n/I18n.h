#pragma once

#include "core/i18n/Dictionary.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kelo::i18n {

// Dictionary lookup for one run. The locale is fixed when the object is made and never changes.
//
// QML reaches it as the singleton `I18n` (`I18n.t("chat.typing")`). The composition root may hand
// the engine the instance the rest of the program uses (provideQmlSingleton); otherwise the engine
// makes its own from the build's market region and the built-in dictionaries.
class I18n : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString locale READ getLocale CONSTANT)

public:
    // The build's locale and the dictionaries compiled into the program. The parent has no default
    // on purpose: QML must make its singleton through create(), not the default constructor.
    explicit I18n(QObject *parent);
    // Any locale and dictionaries; "zh-CN" in `resources` is the reference used when a text is missing.
    I18n(QString locale, Resources resources, QObject *parent = nullptr);

    static I18n *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    QString getLocale() const { return m_locale; }

    // The current locale's text for `key`, or the "zh-CN" text when that is missing or empty, with
    // `values` interpolated. An unknown key yields an empty text.
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &values = {}) const;

    // `t` of `stem` + "_one" when `count` is exactly 1, else `stem` + "_other". The values gain
    // "count" = `count` unless they already hold a "count" of their own.
    Q_INVOKABLE QString tp(const QString &stem, double count, const QVariantMap &values = {}) const;

private:
    QString m_locale;
    Dictionary m_current;
    Dictionary m_reference;
};

} // namespace kelo::i18n
