pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.Onboarding

// The invite wizard: the value intro, then the boarding ticket, in the wizard frame.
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
        }
    }

    Component.onCompleted: controller.start()
}
