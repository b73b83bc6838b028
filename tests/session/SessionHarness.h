#pragma once

#include "core/AuthErrorHandler.h"
#include "core/HttpClient.h"
#include "core/session/AuthApi.h"
#include "core/session/AuthController.h"
#include "core/session/AuthStore.h"
#include "core/session/SessionStorage.h"
#include "core/session/SessionStore.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTest>
#include <memory>

// The session's objects wired the way the application wires them: an HTTP client whose token comes
// from the controller and whose 401s reach the store through the auth error handler. The storage is
// passed in, so two harnesses over one storage behave like two runs of the program.
class SessionHarness {
    QString m_baseUrl;

public:
    SessionHarness(QString baseUrl, kelo::session::SessionStorage &storage)
        : m_baseUrl(std::move(baseUrl))
        , store(storage)
    {
        kelo::core::HttpClientOptions options;
        options.baseUrl = [this] { return m_baseUrl; };
        // Read once at the start of every request: counts the requests started.
        options.accessToken = [this] {
            ++requestsStarted;
            return controller ? controller->accessToken() : QString();
        };
        options.onRequestSettled = [this](const kelo::core::RequestReport &) { ++requestsSettled; };
        options.onAuthError = [this](int) { errorHandler.notify(); };
        options.transferTimeout = std::chrono::milliseconds(10000);
        http = std::make_unique<kelo::core::HttpClient>(std::move(options));
        api = std::make_unique<kelo::session::AuthApi>(*http);
        controller = std::make_unique<kelo::session::AuthController>(*api, store);

        kelo::session::AuthStoreOptions storeOptions;
        storeOptions.track = [this](const QString &event, const QJsonObject &properties) {
            events.append({event, properties});
        };
        storeOptions.invalidateGroupCount = [this] { ++groupCountInvalidations; };
        storeOptions.authErrorHandler = &errorHandler;
        authStore = std::make_unique<kelo::session::AuthStore>(*controller, std::move(storeOptions));
    }

    // Waits until no request is in flight, so no background work outlives the objects it uses.
    ~SessionHarness() { waitIdle(); }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return requestsStarted == requestsSettled; }, 15000);
    }

    void setBaseUrl(QString url) { m_baseUrl = std::move(url); }

    kelo::core::AuthErrorHandler errorHandler;
    kelo::session::SessionStore store;
    std::unique_ptr<kelo::core::HttpClient> http;
    std::unique_ptr<kelo::session::AuthApi> api;
    std::unique_ptr<kelo::session::AuthController> controller;
    std::unique_ptr<kelo::session::AuthStore> authStore;

    QList<QPair<QString, QJsonObject>> events;
    int groupCountInvalidations = 0;
    int requestsStarted = 0;
    int requestsSettled = 0;
};
