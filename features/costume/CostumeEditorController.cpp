/*
 * Drives a QML costume editor. Each input (services, island, target, initial value) reruns
 * start(), which picks the costume being dressed once the QML component is complete. Edits go
 * through setCostume, which emits costumeChanged only on a real change, and the QML-facing lists
 * are rebuilt from that costume and the asset tables on each read. save() hands a coroutine to
 * startDetached: it stores the avatar remotely, then updates the local and conversation stores,
 * and reports through saved or saveFailed.
 */
#include "features/costume/CostumeEditorController.h"

#include "chat/costume/CostumeLocalStore.h"
#include "messaging/ConversationsStore.h"
#include "shell/Async.h"

#include <stdexcept>

namespace kelo::features {

using assets::COSTUME_PRESETS;
using assets::COSTUME_SLOTS;

// Each editor gets its own generator, seeded once from the global one, for its random presets and
// costumes.
CostumeEditorController::CostumeEditorController(QObject *parent)
    : QObject(parent)
    , m_random(QRandomGenerator::global()->generate())
{
}

void CostumeEditorController::setServices(CostumeEditorServices *services)
{
    // An unchanged value is ignored, so rebinding the same property doesn't restart the editor;
    // the other setters follow the same pattern.
    if (m_services == services)
        return;
    m_services = services;
    emit inputsChanged();
    start();
}

void CostumeEditorController::setSpaceNo(const QString &spaceNo)
{
    if (m_spaceNo == spaceNo)
        return;
    m_spaceNo = spaceNo;
    emit inputsChanged();
    start();
}

void CostumeEditorController::setTarget(const QString &target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit inputsChanged();
    start();
}

void CostumeEditorController::setInitial(const QString &initial)
{
    if (m_initial == initial)
        return;
    m_initial = initial;
    emit inputsChanged();
    start();
}

void CostumeEditorController::componentComplete()
{
    // start() does nothing until this point, so the property assignments made while QML builds the
    // object lead to a single start here instead of one per property.
    m_complete = true;
    start();
}

QString CostumeEditorController::role() const
{
    // Only the exact string "me" dresses the user; an empty or any other target dresses the agent.
    return m_target == u"me" ? QStringLiteral("me") : QStringLiteral("ai");
}

void CostumeEditorController::start()
{
    if (!m_complete)
        return;
    // Without an island the costume becomes unknown, so ready turns false and the editing calls
    // are ignored.
    if (m_spaceNo.isEmpty()) {
        m_costume.reset();
        emit costumeChanged();
        return;
    }
    chat::CostumeLocalStore *local = m_services ? m_services->options().local : nullptr;
    // A readable initial wins over anything remembered. It is also remembered itself, re-encoded,
    // as the editor's start for this island and role.
    if (const auto given = chat::decodeCostume(m_initial)) {
        if (local != nullptr)
            local->saveEditorInitial(m_spaceNo, role(), chat::encodeCostume(*given));
        setCostume(*given);
        return;
    }
    std::optional<QString> remembered;
    if (local != nullptr) {
        // The device's saved costume is preferred; the editor's last start is consulted only when
        // no saved entry exists. A remembered value that doesn't decode falls through to a random
        // preset.
        if (const auto entry = local->entry(m_spaceNo, role()))
            remembered = entry->v;
        else
            remembered = local->loadEditorInitial(m_spaceNo, role());
    }
    if (const auto costume = remembered ? chat::decodeCostume(*remembered) : std::nullopt) {
        setCostume(*costume);
        return;
    }
    // The random preset is remembered, so the next visit to this island and role starts from the
    // same preset.
    const chat::Costume preset = chat::randomPresetCostume(m_random);
    if (local != nullptr)
        local->saveEditorInitial(m_spaceNo, role(), chat::encodeCostume(preset));
    setCostume(preset);
}

void CostumeEditorController::setCostume(const chat::Costume &costume)
{
    if (m_costume == costume)
        return;
    m_costume = costume;
    emit costumeChanged();
}

QString CostumeEditorController::value() const
{
    return m_costume ? chat::encodeCostume(*m_costume) : QString();
}

QVariantMap CostumeEditorController::costumeMap() const
{
    QVariantMap map;
    if (!m_costume)
        return map;
    // Empty part ids are left out, so the map lists only slots that carry a part.
    for (const assets::CostumeSlot &slot : COSTUME_SLOTS) {
        const QString id = m_costume->part(slot.key);
        if (!id.isEmpty())
            map.insert(slot.key, id);
    }
    return map;
}

QVariantList CostumeEditorController::worn() const
{
    QVariantList list;
    if (!m_costume)
        return list;
    for (const assets::CostumeSlot &slot : COSTUME_SLOTS) {
        const QString id = m_costume->part(slot.key);
        // Only optional slots are listed, so a required slot never appears as worn.
        if (slot.optional && !id.isEmpty())
            list << QVariantMap {{QStringLiteral("slot"), QString(slot.key)}, {QStringLiteral("id"), id}};
    }
    return list;
}

QVariantList CostumeEditorController::slotList()
{
    QVariantList list;
    for (const assets::CostumeSlot &slot : COSTUME_SLOTS) {
        list << QVariantMap {{QStringLiteral("key"), QString(slot.key)},
            {QStringLiteral("thumbnail"), QString(slot.thumbnail)}, {QStringLiteral("optional"), slot.optional}};
    }
    return list;
}

QVariantList CostumeEditorController::presets()
{
    QVariantList list;
    for (const assets::CostumePreset &preset : COSTUME_PRESETS) {
        list << QVariantMap {{QStringLiteral("id"), QString(preset.id)},
            {QStringLiteral("value"), chat::encodeCostume(chat::presetCostume(preset))}};
    }
    return list;
}

bool CostumeEditorController::selectedOptional() const
{
    for (const assets::CostumeSlot &slot : COSTUME_SLOTS) {
        if (slot.key == m_selectedSlot)
            return slot.optional;
    }
    // A selected slot missing from COSTUME_SLOTS counts as required.
    return false;
}

QStringList CostumeEditorController::parts() const
{
    return assets::costumePartIds(m_selectedSlot);
}

QStringList CostumeEditorController::choices() const
{
    QStringList cells = parts();
    // The empty string stands for taking the part off and is offered only where the slot may be
    // empty.
    if (selectedOptional())
        cells.prepend(QString());
    return cells;
}

void CostumeEditorController::randomize()
{
    if (m_costume)
        setCostume(chat::randomCostume(m_random));
}

void CostumeEditorController::applyPreset(const QString &id)
{
    if (!m_costume)
        return;
    for (const assets::CostumePreset &preset : COSTUME_PRESETS) {
        // An unknown id matches no preset and leaves the costume unchanged.
        if (preset.id == id)
            setCostume(chat::presetCostume(preset));
    }
}

void CostumeEditorController::selectSlot(const QString &key)
{
    // A key with no parts, including an unknown key, is refused, so the selection only moves to
    // slots that offer parts.
    if (key == m_selectedSlot || assets::costumePartIds(key).isEmpty())
        return;
    m_selectedSlot = key;
    emit selectedSlotChanged();
}

void CostumeEditorController::wear(const QString &partId)
{
    if (!m_costume)
        return;
    chat::Costume next = *m_costume;
    // An empty id is passed on as a null QString, the same value takeOff uses.
    next.setPart(m_selectedSlot, partId.isEmpty() ? QString() : partId);
    setCostume(next);
}

void CostumeEditorController::takeOff(const QString &slot)
{
    if (!m_costume)
        return;
    chat::Costume next = *m_costume;
    next.setPart(slot, QString());
    setCostume(next);
}

void CostumeEditorController::save()
{
    if (m_saving || !m_costume || m_spaceNo.isEmpty())
        return;
    m_saving = true;
    emit savingChanged();
    // The island, role and value are captured now, so edits made while the save runs are not part
    // of it. runSave reports failures itself through saveFailed, so the detached task's error
    // handler does nothing.
    startDetached(runSave(m_spaceNo, role(), value()), [](std::exception_ptr) {});
}

QCoro::Task<> CostumeEditorController::runSave(QString spaceNo, QString role, QString value)
{
    // Both guards are taken before the first co_await, because the controller or the services may
    // be destroyed while the request runs. After the await, the code uses only the parameters and
    // these guards.
    QPointer<CostumeEditorController> self(this);
    const QPointer<CostumeEditorServices> services = m_services;
    bool ok = false;
    try {
        if (!services || !services->options().saveAvatar)
            throw std::runtime_error("no avatar request");
        co_await services->options().saveAvatar(spaceNo, role, value);
        ok = true;
    } catch (const std::exception &) {
        ok = false; // nothing local changed; the editor stays open with the alert
    }
    // The local stores change only after the request succeeded and only while the services object
    // still exists.
    if (ok && services) {
        const CostumeEditorServices::Options &o = services->options();
        // The saved costume first: it records what the store shows now as the base.
        if (o.local != nullptr) {
            o.local->save(spaceNo, role, value);
            o.local->saveEditorInitial(spaceNo, role, value);
        }
        if (o.conversations != nullptr) {
            o.conversations->applyCostume(spaceNo, role, value);
            o.conversations->startSyncLatest();
        }
    }
    // If the controller was destroyed during the save, its members and signals are not touched.
    if (!self)
        co_return;
    m_saving = false;
    emit savingChanged();
    if (ok)
        emit saved();
    else
        emit saveFailed();
}

} // namespace kelo::features
