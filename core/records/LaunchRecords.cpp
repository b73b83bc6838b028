/*
 * Defines the launch configuration schemas with openRecord(), which is given each struct's extra
 * QJsonObject member before its named optional fields. The popup button, popup, router and
 * conversation schemas are composed into launchConfigSchema through ref(), each defined above its
 * first use because definitions in one file are initialized in order.
 */
#include "core/records/LaunchRecords.h"

namespace kelo::core {

using namespace schema;

const Schema<LaunchPopupButton> launchPopupButtonSchema
    = openRecord<LaunchPopupButton>(&LaunchPopupButton::extra, optional("title", &LaunchPopupButton::title, text()),
        optional("action", &LaunchPopupButton::action, text()), optional("type", &LaunchPopupButton::type, text()),
        optional("retainWhenClick", &LaunchPopupButton::retainWhenClick, boolean()));

const Schema<LaunchPopup> launchPopupSchema = openRecord<LaunchPopup>(&LaunchPopup::extra,
    optional("id", &LaunchPopup::id, text()), optional("title", &LaunchPopup::title, text()),
    optional("content", &LaunchPopup::content, text()), optional("forceAppear", &LaunchPopup::forceAppear, boolean()),
    optional("confirmBtn", &LaunchPopup::confirmBtn, ref(launchPopupButtonSchema)),
    optional("cancelBtn", &LaunchPopup::cancelBtn, ref(launchPopupButtonSchema)));

const Schema<LaunchRouterConfig> launchRouterConfigSchema = openRecord<LaunchRouterConfig>(&LaunchRouterConfig::extra,
    optional("startUpPage", &LaunchRouterConfig::startUpPage, text()),
    optional("onboardingLandingPage", &LaunchRouterConfig::onboardingLandingPage, text()));

// Adapts listOf(text()), which yields a Schema of QList<QString>, to the QStringList that
// supportScenes holds: parse wraps the result in a QStringList and toJson hands the value back to
// the list schema. Both lambdas capture the list schema by value, so the result does not depend on
// the local variable.
static Schema<QStringList> textList()
{
    const Schema<QList<QString>> list = listOf(text());
    return Schema<QStringList>([list](const QJsonValue &value) { return QStringList(list.parse(value)); },
        [list](const QStringList &value) { return list.toJson(value); });
}

const Schema<LaunchConversationConfig> launchConversationConfigSchema = openRecord<LaunchConversationConfig>(
    &LaunchConversationConfig::extra, optional("supportScenes", &LaunchConversationConfig::supportScenes, textList()));

// settings is read with anyObject() into a plain QJsonObject, so its keys are not checked here.
const Schema<LaunchConfig> launchConfigSchema
    = openRecord<LaunchConfig>(&LaunchConfig::extra, optional("popup", &LaunchConfig::popup, ref(launchPopupSchema)),
        optional("routerConfig", &LaunchConfig::routerConfig, ref(launchRouterConfigSchema)),
        optional("conversationConfig", &LaunchConfig::conversationConfig, ref(launchConversationConfigSchema)),
        optional("settings", &LaunchConfig::settings, anyObject()));

} // namespace kelo::core
