// Realtime frames as the client receives them: each input is split into frames at 0x00 bytes and
// handed to a live client one after another (a "ready" frame may change its heartbeat, an event is
// acknowledged and delivered); every delivered event's message record goes through the same
// validation and content accessors as the app's.
#include "core/Errors.h"
#include "core/records/MessageRecords.h"
#include "messaging/MessageContent.h"
#include "messaging/RealtimeClient.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstddef>
#include <cstdint>

using namespace kelo::messaging;

namespace {

class IdleTimer final : public Timer {
public:
    void start(qint64) override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

private:
    bool m_active = false;
};

class FixedClock final : public Clock {
public:
    qint64 nowMs() const override { return 1'700'000'000'000; }
    std::unique_ptr<Timer> createTimer(bool, std::function<void()>) override { return std::make_unique<IdleTimer>(); }
};

class SinkSocket final : public RealtimeSocket {
public:
    void send(const QString &text) override { sent += text.size(); }
    void close(int, const QString &) override { }
    qsizetype sent = 0;
};

void readEvent(const kelo::core::ImOutboxEvent &event)
{
    if (!event.payload) {
        return;
    }
    try {
        const auto message = kelo::core::imMessageSchema.parse(event.payload->value(QStringLiteral("message")));
        (void)messageText(message);
        (void)messageImage(message);
        (void)messageVoice(message);
        (void)parseCardMessagePayload(message);
    } catch (const kelo::core::Error &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    // The client logs every connect, frame refusal and close; at fuzzing rates that is noise.
    QLoggingCategory::setFilterRules(QStringLiteral("kelo.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FixedClock clock;
    SinkSocket *socket = nullptr;
    RealtimeClientOptions options;
    options.wsUrl = [] { return QStringLiteral("ws://127.0.0.1:1/ws"); };
    options.getAccessToken = [] { return QStringLiteral("token"); };
    options.clock = &clock;
    options.socketFactory = [&socket](const QString &, const QStringList &) {
        auto made = std::make_unique<SinkSocket>();
        socket = made.get();
        return made;
    };
    options.onOutboxEvent = readEvent;
    RealtimeClient client(options);
    client.connect();
    if (socket == nullptr || !socket->onmessage) {
        return 0;
    }
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QByteArray &frame : input.split('\0')) {
        socket->onmessage(QString::fromUtf8(frame));
    }
    client.setAppState(QStringLiteral("bg"));
    client.close();
    return 0;
}
