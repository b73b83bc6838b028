/*
 * Declares the launch configuration records and their schemas: LaunchConfig holds an optional
 * popup, router config, conversation config and settings object, and the popup holds optional
 * confirm and cancel buttons. Each struct ends with an extra QJsonObject that its openRecord
 * schema is given alongside the named fields.
 */
#pragma once

#include "core/schema/Schema.h"

#include <QJsonObject>
#include <QStringList>
#include <optional>

// The launch configuration. Every record here is open and every field optional.
namespace kelo::core {

struct LaunchPopupButton {
    std::optional<QString> title;
    std::optional<QString> action;
    std::optional<QString> type;
    std::optional<bool> retainWhenClick;
    QJsonObject extra;
};
extern const schema::Schema<LaunchPopupButton> launchPopupButtonSchema;

struct LaunchPopup {
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> content;
    std::optional<bool> forceAppear;
    // Both buttons use the same type and schema, and each is present or absent on its own.
    std::optional<LaunchPopupButton> confirmBtn;
    std::optional<LaunchPopupButton> cancelBtn;
    QJsonObject extra;
};
extern const schema::Schema<LaunchPopup> launchPopupSchema;

struct LaunchRouterConfig {
    std::optional<QString> startUpPage;
    std::optional<QString> onboardingLandingPage;
    QJsonObject extra;
};
extern const schema::Schema<LaunchRouterConfig> launchRouterConfigSchema;

struct LaunchConversationConfig {
    std::optional<QStringList> supportScenes;
    QJsonObject extra;
};
extern const schema::Schema<LaunchConversationConfig> launchConversationConfigSchema;

struct LaunchConfig {
    std::optional<LaunchPopup> popup;
    std::optional<LaunchRouterConfig> routerConfig;
    std::optional<LaunchConversationConfig> conversationConfig;
    // settings is an optional raw JSON object, kept apart from extra.
    std::optional<QJsonObject> settings;
    QJsonObject extra;
};
extern const schema::Schema<LaunchConfig> launchConfigSchema;

} // namespace kelo::core
