// The onboarding controllers without a window: the wizard's state machine, the boarding ticket's
// issue, resume, polling and regeneration, the join screen's triggers and the claim screen, against
// a recording fake of the service and the router.
#include "OnboardingFake.h"
#include "features/onboarding/ClaimController.h"
#include "features/onboarding/InviteWizardController.h"
#include "features/onboarding/JoinController.h"
#include "features/onboarding/OnboardingRules.h"
#include "features/onboarding/TicketStepController.h"

#include <QtTest>

using namespace kelo;
using namespace kelo::onboarding;
using kelo::onboarding::test::Gate;
using kelo::onboarding::test::OnboardingFake;

namespace {

// A canned create answer for island 1042 with invite code XY7Q, pending, conversation g-1042 and a
// fixed ISO-8601 timestamp; passing std::nullopt gives an answer without a date.
core::PairCreateResult created(std::optional<QString> establishedAt = QStringLiteral("2026-03-07T10:00:00.000Z"))
{
    return {QStringLiteral("1042"), QStringLiteral("XY7Q"), QStringLiteral("PENDING"), QStringLiteral("g-1042"),
        std::move(establishedAt)};
}

// Uses the same island number, code and conversation as created(), so a poll answer matches the
// issued ticket; the avatar preset:4-2 is read back on resume as group 4 and slot B.
spaces::PairStatus pairStatus(const QString &status)
{
    spaces::PairStatus s;
    s.status = status;
    s.spaceNo = QStringLiteral("1042");
    s.inviteCode = QStringLiteral("XY7Q");
    s.conversationId = QStringLiteral("g-1042");
    s.myNickname = QStringLiteral("Alex");
    s.myAvatarId = QStringLiteral("preset:4-2");
    return s;
}

// A wizard at its ticket step with both names and a claimed half.
struct TicketRig {
    OnboardingFake fake;
    // fake is declared first, so it exists before services is built from its options.
    OnboardingServices services;
    InviteWizardController wizard;
    TicketStepController step;

    // Defaults to the ticket step so start() lands on it; services and the step are attached
    // before start().
    explicit TicketRig(const QString &initialStep = QStringLiteral("ticket"))
        : services(fake.options())
    {
        wizard.setServices(&services);
        wizard.setInitialStep(initialStep);
        step.setWizard(&wizard);
        wizard.start();
    }

    void fillForm()
    {
        // The padded name checks that the request trims it to "Alex" while the form keeps the
        // spaces.
        wizard.setSelfName(QStringLiteral(" Alex "));
        wizard.setPartnerName(QStringLiteral("Fishy"));
        step.selectPair(QStringLiteral("3"));
        // Pair 3 with side B makes this side's avatar preset:3-2 and the partner's preset:3-1.
        step.claimSide(QStringLiteral("B"));
    }

    void issue()
    {
        fillForm();
        fake.create = [](const spaces::PairCreateInput &) { return created(); };
        step.issue();
        // A failed QVERIFY here returns only from this helper, not from the calling test.
        QVERIFY(wizard.hasTicket());
    }
};

} // namespace

class TstOnboardingFlow : public QObject {
    Q_OBJECT

private slots:
    // ---- The wizard's state machine ----

    void wizardStartsWhereTheRouteSays_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("resume");
        // Only "ticket" is honoured as a start step, and it also means resuming an existing
        // island.
        QTest::newRow("ticket") << "ticket"
                                << "ticket" << true;
        // An unknown step and an empty query both fall back to value_intro without resuming.
        QTest::newRow("unknown step") << "reveal"
                                      << "value_intro" << false;
        QTest::newRow("none") << ""
                              << "value_intro" << false;
    }

    void wizardStartsWhereTheRouteSays()
    {
        QFETCH(QString, query);
        QFETCH(QString, step);
        QFETCH(bool, resume);
        OnboardingFake fake;
        OnboardingServices services(fake.options());
        InviteWizardController wizard;
        wizard.setServices(&services);
        wizard.setInitialStep(query);
        wizard.start();
        QCOMPARE(wizard.step(), step);
        QCOMPARE(wizard.resumeExisting(), resume);
        // start() reports exactly one step show for the step it lands on.
        QCOMPARE(fake.eventsNamed("onboarding_step_show").size(), 1);
        QCOMPARE(fake.eventsNamed("onboarding_step_show").first().value("step").toString(), step);
        // Only the ticket step uses the strong gradient.
        QCOMPARE(wizard.gradient(), step == "ticket" ? QStringLiteral("violet-strong") : QStringLiteral("violet-top"));
    }

    void wizardStepsForwardAndBack()
    {
        OnboardingFake fake;
        OnboardingServices services(fake.options());
        InviteWizardController wizard;
        wizard.setServices(&services);
        wizard.start();
        // One progress light for the first step; the ticket step lights a second.
        QCOMPARE(wizard.litCount(), 1);
        QVERIFY(wizard.canNext());

        wizard.next();
        QCOMPARE(wizard.step(), QStringLiteral("ticket"));
        QCOMPARE(wizard.direction(), 1);
        QCOMPARE(wizard.litCount(), 2);
        QVERIFY(!wizard.canNext()); // no names yet
        // The next event describes the step being left: value_intro, index 0, plus how long it was
        // shown.
        const QJsonObject next = fake.eventsNamed("onboarding_step_next").value(0);
        QCOMPARE(next.value("step").toString(), QStringLiteral("value_intro"));
        QCOMPARE(next.value("step_index").toInt(), 0);
        QVERIFY(next.contains("duration_ms"));
        QCOMPARE(fake.eventsNamed("onboarding_step_show").size(), 2);

        // next() on the last step is a no-op.
        wizard.next(); // the last step stays put
        QCOMPARE(wizard.step(), QStringLiteral("ticket"));

        wizard.back();
        QCOMPARE(wizard.step(), QStringLiteral("value_intro"));
        QCOMPARE(wizard.direction(), -1);
        // back() between steps stays inside the wizard and leaves the router untouched.
        QVERIFY(fake.navigation.isEmpty());
    }

    void backFromTheFirstStepLeaves_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<int>("islands");
        QTest::addColumn<QString>("move");
        // Back from the first step uses history when there is any; without it, the list "/" if at
        // least one island exists, otherwise the role screen.
        QTest::newRow("history") << true << 0 << "back";
        QTest::newRow("no history, has islands") << false << 1 << "replace:/";
        QTest::newRow("no history, no island") << false << 0 << "replace:/onboarding/role";
    }

    void backFromTheFirstStepLeaves()
    {
        QFETCH(bool, history);
        QFETCH(int, islands);
        QFETCH(QString, move);
        OnboardingFake fake;
        fake.canGoBack = history;
        fake.groupCount = islands;
        OnboardingServices services(fake.options());
        InviteWizardController wizard;
        wizard.setServices(&services);
        wizard.start();
        wizard.back();
        QCOMPARE(fake.navigation, QStringList {move});
    }

    void progressLightsAfterAnIssue()
    {
        TicketRig rig;
        QCOMPARE(rig.wizard.litCount(), 2);
        // "morph" lights the third light only after litDelayMs (20 ms), so QTRY_COMPARE spins the
        // event loop until it does.
        rig.wizard.issueVisual(QStringLiteral("morph"));
        QCOMPARE(rig.wizard.litCount(), 2); // not yet
        QTRY_COMPARE(rig.wizard.litCount(), 3);

        rig.wizard.setTicket(Ticket {QStringLiteral("1"), QStringLiteral("AAAA"), {}, {}});
        // Clearing the ticket, as regeneration does, drops the lit flag back to 2.
        rig.wizard.setTicket(std::nullopt); // regenerated: the flag is cleared
        QCOMPARE(rig.wizard.litCount(), 2);

        // "instant" lights at once, with no timer.
        rig.wizard.issueVisual(QStringLiteral("instant"));
        QCOMPARE(rig.wizard.litCount(), 3);
    }

    void aNewerIssueVisualReplacesThePendingOne()
    {
        TicketRig rig;
        rig.wizard.issueVisual(QStringLiteral("morph"));
        rig.wizard.setTicket(std::nullopt);
        rig.wizard.setTicket(Ticket {QStringLiteral("1"), QStringLiteral("AAAA"), {}, {}});
        // Clearing after a pending morph must also cancel its timer.
        rig.wizard.setTicket(std::nullopt); // clears the pending timer too
        // 60 ms is well past litDelayMs, so a timer that was not cancelled would have lit the
        // third light.
        QTest::qWait(60);
        QCOMPARE(rig.wizard.litCount(), 2);
    }

    // ---- The boarding ticket ----

    void issuingCreatesThePendingIsland()
    {
        TicketRig rig;
        rig.fillForm();
        QVERIFY(rig.step.canIssue());
        spaces::PairCreateInput sent;
        rig.fake.create = [&sent](const spaces::PairCreateInput &input) {
            sent = input;
            return created();
        };
        QSignalSpy fresh(&rig.step, &TicketStepController::issuedFresh);
        rig.step.issue();

        // The self name arrives trimmed; the partner name and the avatar are optional fields that
        // are filled here.
        QCOMPARE(sent.selfNickname, QStringLiteral("Alex"));
        QCOMPARE(sent.partnerNickname, std::optional<QString>(QStringLiteral("Fishy")));
        QCOMPARE(sent.avatarId, std::optional<QString>(QStringLiteral("preset:3-2")));
        QVERIFY(rig.step.issued());
        QCOMPARE(rig.step.code(), QStringLiteral("XY7Q"));
        // The date shown comes from the answer's timestamp run through ticketDate.
        QCOMPARE(rig.step.dateText(), ticketDate(QStringLiteral("2026-03-07T10:00:00.000Z")));
        QCOMPARE(rig.step.partnerAvatarKey(), QStringLiteral("preset:3-1"));
        QCOMPARE(fresh.size(), 1);
        QVERIFY(rig.step.polling());
        QVERIFY(rig.wizard.backHidden());
        // Creating an island invalidates the group count and refreshes the spaces once each.
        QCOMPARE(rig.fake.invalidations, 1); // the new island counts
        QCOMPARE(rig.fake.refreshes, 1);
        const QJsonObject event = rig.fake.eventsNamed("onboarding_pair_create").value(0);
        QCOMPARE(event.value("outcome").toString(), QStringLiteral("success"));
        QCOMPARE(event.value("invite_code").toString(), QStringLiteral("XY7Q"));
        // 5 is the length of "Fishy".
        QCOMPARE(event.value("partner_name_len").toInt(), 5);
        QCOMPARE(rig.fake.eventsNamed("onboarding_avatar_claim").value(0).value("avatar_id").toString(),
            QStringLiteral("preset:3-2"));
        QTRY_COMPARE(rig.wizard.litCount(), 3);

        // Once issued, nothing can issue again and the pair is fixed.
        rig.step.issue();
        // After issuing, both a second issue and a pair change are ignored, so create is still
        // called once and the group stays 3.
        rig.step.selectPair(QStringLiteral("5"));
        QCOMPARE(rig.fake.calls.count("create"), 1);
        QCOMPARE(rig.wizard.avatarGroupId(), QStringLiteral("3"));
    }

    void anAnswerWithoutADateShowsToday()
    {
        TicketRig rig;
        rig.fillForm();
        rig.fake.create = [](const spaces::PairCreateInput &) { return created(std::nullopt); };
        rig.step.issue();
        // Without a date in the answer, today's date comes from the fake now(), 1'000'000 ms after
        // the epoch, in the same ISO form.
        QCOMPARE(rig.step.dateText(), ticketDate(QDateTime::fromMSecsSinceEpoch(1'000'000).toString(Qt::ISODate)));
        // The dash placeholder is reserved for a resumed ticket, which has no date.
        QVERIFY(rig.step.dateText() != QStringLiteral("----.--.--"));
    }

    void issueFailuresAlert_data()
    {
        QTest::addColumn<bool>("business"); // a refusal of the service, else offline
        QTest::newRow("island limit") << true;
        QTest::newRow("offline") << false;
    }

    void issueFailuresAlert()
    {
        QFETCH(bool, business);
        TicketRig rig;
        rig.fillForm();
        const QString refusal = QStringLiteral("You can be on at most 3 islands");
        // A service refusal carries its own message; a network error does not.
        rig.fake.create = [business, refusal](const spaces::PairCreateInput &) -> core::PairCreateResult {
            if (business) {
                throw core::ApiResponseError(41001, refusal);
            }
            throw core::NetworkError(QStringLiteral("Connection refused"));
        };
        // A refusal is shown as the service worded it; an offline failure shows the generic
        // issueFailed text.
        const QString message = business ? refusal : rig.fake.texts.t(QStringLiteral("onboarding.issueFailed"));
        rig.step.issue();
        QVERIFY(!rig.step.issued()); // nothing half-created is shown as done
        QVERIFY(!rig.step.issuing());
        QVERIFY(!rig.step.polling());
        QCOMPARE(rig.fake.alerts, QStringList {message});
        QCOMPARE(rig.fake.eventsNamed("onboarding_pair_create").value(0).value("outcome").toString(),
            QStringLiteral("fail"));
        QCOMPARE(rig.wizard.selfName(), QStringLiteral(" Alex ")); // the form stays filled
        QVERIFY(rig.step.canIssue());
    }

    void invalidNamesKeepTheIssueDisabled()
    {
        TicketRig rig;
        // A self name of 9 characters counts as too long, which blocks issuing.
        rig.wizard.setSelfName(QStringLiteral("Abcdefghi"));
        rig.wizard.setPartnerName(QStringLiteral("Fishy"));
        QVERIFY(rig.step.selfTooLong());
        QVERIFY(!rig.step.canIssue());
        rig.fake.create = [](const spaces::PairCreateInput &) { return created(); };
        rig.step.issue();
        // The guard sits in issue() as well, so even a direct call sends nothing.
        QVERIFY(rig.fake.calls.isEmpty());
    }

    void thePartnerArrivingHandsOverOnce()
    {
        TicketRig rig;
        rig.issue();
        Gate gate;
        rig.fake.statusGate = &gate;
        rig.fake.status = [](const spaces::PairStatusSelector &selector) {
            return selector.spaceNo == QStringLiteral("1042") ? std::optional(pairStatus(QStringLiteral("COMPLETED")))
                                                              : std::nullopt;
        };
        // The first poll waits at the gate; the second finds it still in flight and sends nothing.
        rig.step.pollOnce();
        rig.step.pollOnce(); // still in flight: not sent twice
        QCOMPARE(rig.fake.calls.count(QStringLiteral("status:1042")), 1);
        QCOMPARE(rig.fake.statusGate->waitingCount(), 1);
        // Opening the gate delivers COMPLETED: the wizard resets the stack to the island's chat
        // list and stops polling.
        gate.open();
        QCOMPARE(rig.fake.navigation, QStringList {QStringLiteral("reset:/?g=g-1042")});
        QCOMPARE(rig.fake.eventsNamed("onboarding_pair_completed").size(), 1);
        QVERIFY(!rig.step.polling());
        // A poll after completion, even with the gate opened again, does not hand over a second
        // time.
        rig.step.pollOnce();
        gate.open();
        QCOMPARE(rig.fake.navigation.size(), 1);
    }

    void aPendingAnswerKeepsWaiting()
    {
        TicketRig rig;
        rig.issue();
        // A PENDING answer changes nothing: the ticket stays and polling goes on.
        rig.fake.status = [](const spaces::PairStatusSelector &) { return pairStatus(QStringLiteral("PENDING")); };
        rig.step.pollOnce();
        QVERIFY(rig.fake.navigation.isEmpty());
        QVERIFY(rig.step.polling());
        QVERIFY(rig.step.issued());
    }

    void anIslandGoneElsewhereResetsTheForm()
    {
        TicketRig rig;
        rig.issue();
        // No status for the island means it is gone, so the form returns to its defaults: empty
        // name, group 1, slot A.
        rig.fake.status = [](const spaces::PairStatusSelector &) { return std::optional<spaces::PairStatus>(); };
        QSignalSpy blank(&rig.step, &TicketStepController::resetToBlank);
        rig.step.pollOnce();
        QCOMPARE(blank.size(), 1);
        QVERIFY(!rig.step.issued());
        QCOMPARE(rig.wizard.selfName(), QString());
        QCOMPARE(rig.wizard.avatarGroupId(), QStringLiteral("1"));
        QCOMPARE(rig.wizard.mineSlot(), QStringLiteral("A"));
        QVERIFY(!rig.step.polling());
        QCOMPARE(rig.wizard.litCount(), 2);
    }

    void aLateAnswerForAnOldTicketIsDropped()
    {
        TicketRig rig;
        rig.issue();
        Gate gate;
        rig.fake.statusGate = &gate;
        rig.fake.status = [](const spaces::PairStatusSelector &) { return pairStatus(QStringLiteral("COMPLETED")); };
        // The poll waits at the gate while the ticket is torn up and confirmed below.
        rig.step.pollOnce();
        rig.fake.cancel = [](const QString &) {};
        rig.step.regenerate();
        QVERIFY(rig.fake.confirm.has_value());
        rig.fake.confirm->onConfirm();
        QVERIFY(!rig.step.issued());
        QCOMPARE(gate.waitingCount(), 1);
        gate.open(); // the answer about the torn-up ticket
        // The late answer does run to the end, as the empty gate shows, but is ignored because its
        // ticket no longer exists.
        QCOMPARE(gate.waitingCount(), 0);
        QVERIFY(rig.fake.navigation.isEmpty());
        QVERIFY(rig.fake.eventsNamed("onboarding_pair_completed").isEmpty());
    }

    void regenerating()
    {
        TicketRig rig;
        rig.issue();
        const int before = rig.fake.invalidations;
        rig.fake.cancel = [](const QString &) {};
        rig.step.regenerate();
        QVERIFY(rig.fake.confirm.has_value());
        // Regeneration first asks for confirmation with the tear texts and cancels nothing until
        // onConfirm runs.
        QCOMPARE(rig.fake.confirm->title, rig.fake.texts.t(QStringLiteral("onboarding.tearConfirmTitle")));
        QCOMPARE(rig.fake.confirm->confirmText, rig.fake.texts.t(QStringLiteral("onboarding.tearConfirmYes")));
        QVERIFY(rig.step.issued()); // nothing before the confirmation
        rig.fake.confirm->onConfirm();
        // The cancel names the island number of the current ticket.
        QVERIFY(rig.fake.calls.contains(QStringLiteral("cancel:1042")));
        QVERIFY(!rig.step.issued());
        QCOMPARE(rig.fake.invalidations, before + 1); // the cancelled island no longer counts
        QCOMPARE(rig.fake.eventsNamed("onboarding_pair_restart").value(0).value("outcome").toString(),
            QStringLiteral("success"));
        QCOMPARE(rig.wizard.litCount(), 2);
    }

    void aFailedRegenerationKeepsTheTicket()
    {
        TicketRig rig;
        rig.issue();
        // A failed cancel keeps the ticket, shows tearFailed and records the restart as failed.
        rig.fake.cancel = [](const QString &) { throw core::NetworkError(QStringLiteral("offline")); };
        rig.step.regenerate();
        rig.fake.confirm->onConfirm();
        QVERIFY(rig.step.issued());
        QCOMPARE(rig.fake.alerts, QStringList {rig.fake.texts.t(QStringLiteral("onboarding.tearFailed"))});
        QCOMPARE(rig.fake.eventsNamed("onboarding_pair_restart").value(0).value("outcome").toString(),
            QStringLiteral("fail"));
    }

    void resumingAPendingIsland()
    {
        OnboardingFake fake;
        fake.status = [](const spaces::PairStatusSelector &selector) {
            // The resume lookup goes out without an island number; only that query answers
            // PENDING, and a poll for 1042 would get no status.
            return selector.spaceNo ? std::nullopt : std::optional(pairStatus(QStringLiteral("PENDING")));
        };
        OnboardingServices services(fake.options());
        InviteWizardController wizard;
        wizard.setServices(&services);
        wizard.setInitialStep(QStringLiteral("ticket"));
        TicketStepController step;
        step.setWizard(&wizard);
        QSignalSpy instant(&step, &TicketStepController::issuedInstantly);
        wizard.start();
        // The wizard has started on the ticket step before the step looks for a pending island to
        // restore.
        step.start();
        QVERIFY(step.issued());
        QCOMPARE(instant.size(), 1);
        QCOMPARE(step.code(), QStringLiteral("XY7Q"));
        // A resumed ticket has no date, so the placeholder is shown.
        QCOMPARE(step.dateText(), QStringLiteral("----.--.--"));
        QCOMPARE(wizard.selfName(), QStringLiteral("Alex"));
        // The status carries no partner name, so the fallback text is shown.
        QCOMPARE(step.partnerDisplay(), fake.texts.t(QStringLiteral("onboarding.ticketTaFallback")));
        QCOMPARE(wizard.avatarGroupId(), QStringLiteral("4"));
        // preset:4-2 restores group 4 and slot B.
        QCOMPARE(wizard.mineSlot(), QStringLiteral("B"));
        // A resumed ticket lights at once; it takes no morph delay.
        QCOMPARE(wizard.litCount(), 3); // at once
        QVERIFY(step.polling());
        QCOMPARE(fake.eventsNamed("onboarding_pair_status_poll").size(), 1);
    }

    void resumingFindsNoPendingIsland()
    {
        OnboardingFake fake;
        // Only a COMPLETED island exists, so there is nothing to resume and no polling starts.
        fake.status = [](const spaces::PairStatusSelector &) { return pairStatus(QStringLiteral("COMPLETED")); };
        OnboardingServices services(fake.options());
        InviteWizardController wizard;
        wizard.setServices(&services);
        wizard.setInitialStep(QStringLiteral("ticket"));
        TicketStepController step;
        step.setWizard(&wizard);
        step.start();
        QVERIFY(!step.issued());
        QVERIFY(!step.polling());
    }

    void copyShareAndGoChat()
    {
        TicketRig rig;
        rig.issue();
        rig.step.copy();
        QCOMPARE(rig.fake.clipboard.value(0), QStringLiteral("XY7Q"));
        QVERIFY(rig.step.copied());
        // The copied flag clears after copiedMs (20 ms).
        QTRY_VERIFY(!rig.step.copied());

        rig.step.share();
        QCOMPARE(rig.fake.clipboard.value(1), QStringLiteral("share:XY7Q"));
        const QJsonObject share = rig.fake.eventsNamed("onboarding_invite_share").value(0);
        QCOMPARE(share.value("outcome").toString(), QStringLiteral("success"));
        // share_result is what shareInvite returned.
        QCOMPARE(share.value("share_result").toString(), QStringLiteral("copied"));
        QCOMPARE(share.value("channel").toString(), QStringLiteral("wechat"));

        rig.step.goChat();
        QCOMPARE(
            rig.fake.navigation, (QStringList {QStringLiteral("reset:/"), QStringLiteral("push:/chat/group/g-1042")}));
        QVERIFY(!rig.step.polling());
    }

    // ---- Join ----

    void anInAppRouteCodeJoinsAtOnce()
    {
        OnboardingFake fake;
        fake.preview = [](const QString &) { return core::PairPreviewResult {QStringLiteral(" Alex "), {}}; };
        fake.join = [](const QString &) {
            return core::PairJoinResult {QStringLiteral("1042"), QStringLiteral("g-1042"), QStringLiteral("preset:3-1"),
                QStringLiteral("Fishy & co")};
        };
        OnboardingServices services(fake.options());
        JoinController join;
        join.setServices(&services);
        join.setParams({{QStringLiteral("code"), QStringLiteral("xy7q")}});
        join.start();
        // The route code is upper-cased before use.
        QCOMPARE(join.code(), QStringLiteral("XY7Q"));
        // An in-app route code is previewed and then joined without asking.
        QCOMPARE(fake.calls, (QStringList {QStringLiteral("preview:XY7Q"), QStringLiteral("join:XY7Q")}));
        QCOMPARE(fake.navigation,
            QStringList {
                QStringLiteral("push:/onboarding/claim?g=g-1042&avatarId=preset%3A3-1&inviter=Alex&a=1042&nick=")
                + QStringLiteral("Fishy%20%26%20co")});
        const QJsonObject submit = fake.eventsNamed("onboarding_join_submit").value(0);
        QCOMPARE(submit.value("method").toString(), QStringLiteral("auto"));
        QCOMPARE(submit.value("entry").toString(), QStringLiteral("deeplink"));
        QCOMPARE(fake.eventsNamed("onboarding_join_code_prefill").size(), 1);
        QCOMPARE(
            fake.eventsNamed("onboarding_join_result").value(0).value("outcome").toString(), QStringLiteral("success"));
    }

    void anOutsideLinkWaitsForTheConfirmation()
    {
        OnboardingFake fake;
        fake.preview = [](const QString &) { return core::PairPreviewResult {QStringLiteral("Alex"), {}}; };
        fake.join = [](const QString &) { return core::PairJoinResult {{}, QStringLiteral("g-1"), {}, {}}; };
        OnboardingServices services(fake.options());
        JoinController join;
        join.setServices(&services);
        join.setParams({{QStringLiteral("code"), QStringLiteral("XY7Q")}, {QStringLiteral("external"), true}});
        join.start();
        QCOMPARE(join.code(), QStringLiteral("XY7Q"));
        // A code from an outside link is previewed but waits for the user to confirm.
        QVERIFY(join.awaitingConfirmation());
        QCOMPARE(join.inviterName(), QStringLiteral("Alex"));
        QCOMPARE(fake.calls, QStringList {QStringLiteral("preview:XY7Q")});
        QVERIFY(fake.navigation.isEmpty());

        join.submit();
        QVERIFY(fake.calls.contains(QStringLiteral("join:XY7Q")));
        QCOMPARE(
            fake.eventsNamed("onboarding_join_submit").value(0).value("method").toString(), QStringLiteral("manual"));
        // Only fields present in the join answer go into the claim route, so only g and the
        // inviter appear here.
        QCOMPARE(fake.navigation, QStringList {QStringLiteral("push:/onboarding/claim?g=g-1&inviter=Alex")});
    }

    void anOutsideLinkToAnUnknownCodeSaysSoBeforeJoining()
    {
        OnboardingFake fake;
        fake.preview = [](const QString &) -> core::PairPreviewResult {
            throw core::ApiResponseError(41002, QStringLiteral("No island is waiting for this code"));
        };
        OnboardingServices services(fake.options());
        JoinController join;
        join.setServices(&services);
        join.setParams({{QStringLiteral("code"), QStringLiteral("ZZZZ")}, {QStringLiteral("external"), true}});
        join.start();
        // A preview refusal is shown as an error note in the service's own words, and no join
        // follows.
        QCOMPARE(join.noteKind(), QStringLiteral("error"));
        QCOMPARE(join.noteText(), QStringLiteral("No island is waiting for this code"));
        QVERIFY(!fake.calls.contains(QStringLiteral("join:ZZZZ")));
    }

    void aRouteCodeThatIsNoCodeIsNotCut()
    {
        OnboardingFake fake;
        OnboardingServices services(fake.options());
        JoinController join;
        join.setServices(&services);
        join.setParams({{QStringLiteral("code"), QStringLiteral("AB12CD")}});
        join.start();
        // A six-character route code is rejected whole rather than shortened to its first four
        // characters.
        QCOMPARE(join.code(), QString());
        QCOMPARE(join.phase(), QStringLiteral("error"));
        QCOMPARE(join.noteText(), fake.texts.t(QStringLiteral("onboarding.joinError")));
        QVERIFY(fake.calls.isEmpty());
    }

    void typingTheFourthCharacterJoins()
    {
        OnboardingFake fake;
        fake.preview
            = [](const QString &) -> core::PairPreviewResult { throw core::NetworkError(QStringLiteral("x")); };
        fake.join = [](const QString &) -> core::PairJoinResult {
            throw core::ApiResponseError(41003, QStringLiteral("This is your own island"));
        };
        OnboardingServices services(fake.options());
        JoinController join;
        join.setServices(&services);
        QSignalSpy focus(&join, &JoinController::focusRequested);
        join.start();
        // Manual entry with no route code asks for focus on the input once.
        QCOMPARE(focus.size(), 1);
        QCOMPARE(fake.eventsNamed("onboarding_join_show").value(0).value("entry").toString(), QStringLiteral("manual"));

        join.edit(QStringLiteral("ab1"));
        QCOMPARE(join.code(), QStringLiteral("AB1"));
        QVERIFY(fake.calls.isEmpty());
        // Three characters send nothing yet, but the join button is enabled.
        QVERIFY(join.canJoin());
        join.edit(QStringLiteral("AB1c"));
        // The fourth character joins at once, upper-cased.
        QCOMPARE(fake.calls.last(), QStringLiteral("join:AB1C"));
        QCOMPARE(join.phase(), QStringLiteral("error"));
        QCOMPARE(join.noteText(), QStringLiteral("This is your own island"));
        QCOMPARE(
            fake.eventsNamed("onboarding_join_result").value(0).value("outcome").toString(), QStringLiteral("fail"));

        // Removing a character returns to idle and swaps the error for the hint.
        join.edit(QStringLiteral("AB1")); // editing clears the error
        QCOMPARE(join.phase(), QStringLiteral("idle"));
        QCOMPARE(join.noteKind(), QStringLiteral("hint"));
    }

    void atTheLimitNothingJoins()
    {
        OnboardingFake fake;
        // Three islands is the limit, so even a route code joins nothing.
        fake.groupCount = 3;
        OnboardingServices services(fake.options());
        JoinController join;
        join.setServices(&services);
        join.setParams({{QStringLiteral("code"), QStringLiteral("XY7Q")}});
        join.start();
        QVERIFY(join.atLimit());
        QVERIFY(!join.canJoin());
        QCOMPARE(join.noteKind(), QStringLiteral("limit"));
        QCOMPARE(join.noteText(), fake.texts.t(QStringLiteral("onboarding.roleLimitReached")));
        join.submit();
        QVERIFY(fake.calls.isEmpty());
    }

    // ---- Role screen ----

    void roleChoices_data()
    {
        QTest::addColumn<int>("islands");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("move");
        // 0 and 2 islands navigate to the chosen role's screen; at 3 nothing moves and no select
        // event is recorded, and at_limit is true from 3 on.
        QTest::newRow("invite") << 0 << "inviter"
                                << "push:/onboarding/invite";
        QTest::newRow("join") << 2 << "joiner"
                              << "push:/onboarding/join";
        QTest::newRow("at the limit") << 3 << "inviter"
                                      << "";
    }

    void roleChoices()
    {
        QFETCH(int, islands);
        QFETCH(QString, role);
        QFETCH(QString, move);
        OnboardingFake fake;
        fake.groupCount = islands;
        OnboardingServices services(fake.options());
        services.roleShown();
        QCOMPARE(fake.eventsNamed("onboarding_role_show").value(0).value("at_limit").toBool(), islands >= 3);
        services.chooseRole(role);
        QCOMPARE(fake.navigation.join(QString()), move);
        QCOMPARE(fake.eventsNamed("onboarding_role_select").size(), move.isEmpty() ? 0 : 1);
    }

    // ---- Claim ----

    void claimEnters_data()
    {
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("persisted");

        const QVariantMap full {
            {"g", "g-1"}, {"a", "1042"}, {"avatarId", "preset:3-1"}, {"inviter", "Alex"}, {"nick", "Fishy"}};
        // With no typed name, the nick from the route is saved unchanged.
        QTest::newRow("kept name") << full << QString() << QStringList {"nickname:1042=Fishy"} << true;
        QTest::newRow("renamed") << full << "Bubbles" << QStringList {"nickname:1042=Bubbles"} << true;
        // A name of only spaces saves nothing but still enters the chat.
        QTest::newRow("emptied name") << full << "  " << QStringList {} << false;
        // Without the island number "a", no nickname can be saved.
        QTest::newRow("no island number")
            << QVariantMap {{"g", "g-1"}, {"nick", "Fishy"}} << QString() << QStringList {} << false;
    }

    void claimEnters()
    {
        QFETCH(QVariantMap, params);
        QFETCH(QString, typed);
        QFETCH(QStringList, calls);
        QFETCH(bool, persisted);
        OnboardingFake fake;
        fake.updateNickname = [](const QString &, const QString &) {};
        OnboardingServices services(fake.options());
        ClaimController claim;
        claim.setServices(&services);
        claim.setParams(params);
        claim.start();
        // A null typed value leaves the route's nickname in place, while "  " is a real edit.
        if (!typed.isNull()) {
            claim.setNickname(typed);
        }
        QVERIFY(claim.canEnter());
        claim.enter();
        QCOMPARE(fake.calls, calls);
        QCOMPARE(fake.eventsNamed("onboarding_claim_result").value(0).value("nickname_persisted").toBool(), persisted);
        // Entering resets the stack to the list and then pushes the group chat.
        QCOMPARE(fake.navigation, (QStringList {QStringLiteral("reset:/"), QStringLiteral("push:/chat/group/g-1")}));
        QVERIFY(fake.invalidations >= 1);
    }

    void claimScreenTexts()
    {
        OnboardingFake fake;
        OnboardingServices services(fake.options());
        ClaimController claim;
        claim.setServices(&services);
        // setParams alone fills the nickname, cut to 8 characters; start() is never called here.
        claim.setParams({{"nick", "Abcdefghijkl"}, {"inviter", "Alex"}});
        QCOMPARE(claim.nickname(), QStringLiteral("Abcdefgh"));
        claim.setNickname(QStringLiteral("Abcdefghijk"));
        // Typed names are cut to the same 8 characters.
        QCOMPARE(claim.nickname(), QStringLiteral("Abcdefgh"));
        QVERIFY(claim.pillText().contains(QLatin1String("Alex")));
        QVERIFY(claim.avatarSource().isEmpty());
        // Without a group id entering is disabled, and enter() navigates nowhere.
        QVERIFY(!claim.canEnter()); // no group
        claim.enter();
        QVERIFY(fake.navigation.isEmpty());
    }
};

QTEST_MAIN(TstOnboardingFlow)
#include "tst_onboarding_flow.moc"
