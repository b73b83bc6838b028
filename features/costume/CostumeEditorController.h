#pragma once

#include "chat/costume/CostumeCodec.h"
#include "features/costume/CostumeEditorServices.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QRandomGenerator>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kelo::features {

// One costume editor (`CostumeEditorScreen`): where it starts, the costume being dressed, and the
// save. The start: a readable `initial`; else this device's saved costume for the role; else the
// costume the editor last started from; else a random preset, remembered so that the next visit
// starts there too. Saving stores the avatar with the service first; only when that succeeds does
// anything change on this device (the saved costume, the editor's start, the conversation store).
class CostumeEditorController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(kelo::features::CostumeEditorServices *services READ services WRITE setServices NOTIFY inputsChanged)
    Q_PROPERTY(QString spaceNo READ spaceNo WRITE setSpaceNo NOTIFY inputsChanged)
    // "me" dresses the user; anything else the island's agent ("ai").
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY inputsChanged)
    Q_PROPERTY(QString initial READ initial WRITE setInitial NOTIFY inputsChanged)
    Q_PROPERTY(bool missingIsland READ missingIsland NOTIFY inputsChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY costumeChanged)
    Q_PROPERTY(QString value READ value NOTIFY costumeChanged) // the costume value being dressed
    Q_PROPERTY(QVariantMap costume READ costumeMap NOTIFY costumeChanged) // slot key -> part id, worn slots only
    Q_PROPERTY(QVariantList worn READ worn NOTIFY costumeChanged) // [{ slot, id }] worn accessories, slot order
    Q_PROPERTY(QVariantList slotList READ slotList CONSTANT) // [{ key, thumbnail, optional }]
    Q_PROPERTY(QVariantList presets READ presets CONSTANT) // [{ id, value }]
    Q_PROPERTY(QString selectedSlot READ selectedSlot NOTIFY selectedSlotChanged)
    Q_PROPERTY(bool selectedOptional READ selectedOptional NOTIFY selectedSlotChanged)
    Q_PROPERTY(QStringList parts READ parts NOTIFY selectedSlotChanged) // the selected slot's part ids
    // The part grid's cells: "" (take the part off) first when the slot may be empty, then the parts.
    Q_PROPERTY(QStringList choices READ choices NOTIFY selectedSlotChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)

public:
    explicit CostumeEditorController(QObject *parent = nullptr);

    CostumeEditorServices *services() const { return m_services; }
    void setServices(CostumeEditorServices *services);
    QString spaceNo() const { return m_spaceNo; }
    void setSpaceNo(const QString &spaceNo);
    QString target() const { return m_target; }
    void setTarget(const QString &target);
    QString initial() const { return m_initial; }
    void setInitial(const QString &initial);

    bool missingIsland() const { return m_spaceNo.isEmpty(); }
    bool ready() const { return m_costume.has_value(); }
    QString value() const;
    QVariantMap costumeMap() const;
    QVariantList worn() const;
    static QVariantList slotList();
    static QVariantList presets();
    QString selectedSlot() const { return m_selectedSlot; }
    bool selectedOptional() const;
    QStringList parts() const;
    QStringList choices() const;
    bool saving() const { return m_saving; }

    Q_INVOKABLE void randomize();
    Q_INVOKABLE void applyPreset(const QString &id);
    Q_INVOKABLE void selectSlot(const QString &key);
    // Wears a part in the selected slot (an id of another slot is ignored).
    Q_INVOKABLE void wear(const QString &partId);
    Q_INVOKABLE void takeOff(const QString &slot);
    // Ignored while a save runs or before the costume is known.
    Q_INVOKABLE void save();

    void classBegin() override { }
    void componentComplete() override;

signals:
    void inputsChanged();
    void costumeChanged();
    void selectedSlotChanged();
    void savingChanged();
    void saved();
    void saveFailed();

private:
    QString role() const; // "me" or "ai"
    void start();
    void setCostume(const chat::Costume &costume);
    QCoro::Task<> runSave(QString spaceNo, QString role, QString value);

    QPointer<CostumeEditorServices> m_services;
    QString m_spaceNo;
    QString m_target;
    QString m_initial;
    bool m_complete = false;
    std::optional<chat::Costume> m_costume;
    QString m_selectedSlot = QStringLiteral("body");
    bool m_saving = false;
    QRandomGenerator m_random;
};

} // namespace kelo::features
