import QtQuick
import Kelo.Ui
import Kelo.Onboarding

// The invite wizard: the value intro, then the boarding ticket, in the wizard frame.
// Each step is created only while it is shown, through a Loader. Qt 6.4 cannot load a bound component
// through a Loader, so this file is not "ComponentBehavior: Bound"; the steps read the controller and
// the ticket's loader by id, and the linter's unqualified-access check is off for them.
FocusScope {
    id: root

    required property var params

    readonly property InviteWizardController wizard: controller

    objectName: "inviteWizard"
    focus: true

    InviteWizardController {
        id: controller

        services: OnboardingServices
        initialStep: root.params && root.params.step === "ticket" ? "ticket" : ""
    }

    Keys.onEscapePressed: event => {
        if (!controller.backHidden) {
            controller.back();
            event.accepted = true;
        }
    }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Left && (event.modifiers & Qt.AltModifier) && !controller.backHidden) {
            controller.back();
            event.accepted = true;
        }
    }

    WizardScaffold {
        id: scaffold

        anchors.fill: parent
        stepIndex: controller.stepIndex
        total: 3
        direction: controller.direction
        gradient: controller.gradient
        litCount: controller.litCount
        backHidden: controller.backHidden
        mascotTarget: controller.step === "ticket" ? ticketLoader.mascotTarget : null
        onBack: controller.back()

        Loader {
            id: introLoader

            anchors.fill: parent
            active: controller.step === "value_intro"
            focus: active
            // qmllint disable unqualified
            sourceComponent: Component {
                ValueIntroStep {
                    onNext: controller.next()
                }
            }
        }
        Loader {
            id: ticketLoader

            // Where the ticket wants the mascot: between its two avatars.
            property var mascotTarget: null

            anchors.fill: parent
            active: controller.step === "ticket"
            focus: active
            sourceComponent: Component {
                TicketStep {
                    wizard: controller
                    onMascotSlot: target => ticketLoader.mascotTarget = target
                }
            }
            // qmllint enable unqualified
        }
    }

    Component.onCompleted: controller.start()
}
