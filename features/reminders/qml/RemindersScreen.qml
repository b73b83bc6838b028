pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame
import Kelo.Reminders

// A conversation's reminders: the ongoing ones (the creator may pause, resume or delete theirs), the
// completed ones in a section that opens on press, and the hint that reminders are made by telling
// the octopus in the chat.
Screen {
    id: root

    required property var params
    readonly property string conversationId: root.params && root.params.conversationId
                                             ? String(root.params.conversationId) : ""

    objectName: "remindersScreen"

    RemindersController {
        id: controller

        services: RemindersServices
        conversationId: root.conversationId
        Component.onCompleted: controller.start()
    }

    Rectangle {
        id: header

        objectName: "remindersHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        height: Theme.layout.navHeight
        color: Theme.color.bgSurface

        IconButton {
            testID: "remindersBack"
            anchors.left: parent.left
            anchors.leftMargin: Theme.space.s2
            anchors.verticalCenter: parent.verticalCenter
            Accessible.name: I18n.t("chat.headerBack")
            focus: true
            onPress: Router.back()

            Icon {
                name: "chevron-left"
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: I18n.t("reminder.title")
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.lg
            font.weight: Theme.weight.black
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.color.borderSubtle
        }
    }

    Spinner {
        objectName: "remindersSpinner"
        anchors.centerIn: parent
        size: Theme.space.s8
        visible: controller.loading
    }

    Flickable {
        id: scroller

        objectName: "remindersList"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        visible: !controller.loading
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * Theme.space.s4
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        Column {
            id: column

            x: Theme.space.s4
            y: Theme.space.s4
            width: scroller.width - 2 * Theme.space.s4
            spacing: Theme.space.s4

            Card {
                id: ongoingCard

                objectName: "remindersOngoing"
                width: column.width
                padding: 0
                implicitHeight: ongoingColumn.implicitHeight

                Column {
                    id: ongoingColumn

                    width: ongoingCard.width

                    Text {
                        textFormat: Text.PlainText
                        objectName: "remindersEmpty"
                        visible: controller.ongoing.length === 0
                        width: parent.width
                        padding: Theme.space.s5
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: I18n.t("reminder.empty")
                        color: Theme.color.textTertiary
                        font.pixelSize: Theme.fontSize.sm
                    }
                    Repeater {
                        model: controller.ongoing

                        OngoingRow {
                            required property var modelData
                            required property int index

                            width: ongoingColumn.width
                            row: modelData
                            last: index === controller.ongoing.length - 1
                            blocked: controller.busy
                            onToggle: controller.toggleStatus(modelData.id)
                            onRemove: controller.requestDelete(modelData.id)
                        }
                    }
                }
            }

            Card {
                id: completedCard

                objectName: "remindersCompleted"
                visible: controller.completed.length > 0
                width: column.width
                padding: 0
                implicitHeight: completedColumn.implicitHeight

                Column {
                    id: completedColumn

                    width: completedCard.width

                    PressableScale {
                        id: completedToggle

                        objectName: "remindersCompletedToggle"
                        width: parent.width
                        height: Theme.layout.navHeight
                        scaleTo: 1
                        text: I18n.t("reminder.completedSection") + " (" + controller.completed.length + ")"
                        Accessible.name: completedToggle.text
                        onPress: controller.toggleCompleted()

                        Text {
                            textFormat: Text.PlainText
                            anchors.left: parent.left
                            anchors.leftMargin: Theme.space.s4
                            anchors.verticalCenter: parent.verticalCenter
                            text: completedToggle.text
                            color: Theme.color.textSecondary
                            font.pixelSize: Theme.fontSize.sm
                            font.weight: Theme.weight.bold
                        }
                        Icon {
                            anchors.right: parent.right
                            anchors.rightMargin: Theme.space.s4
                            anchors.verticalCenter: parent.verticalCenter
                            name: "chevron-right"
                            size: Theme.fontSize.lg
                            color: Theme.color.textTertiary
                            rotation: controller.completedExpanded ? 90 : 0

                            Behavior on rotation {
                                NumberAnimation {
                                    duration: Theme.reducedMotion ? 0 : Theme.motion.durFast
                                }
                            }
                        }
                    }
                    Repeater {
                        model: controller.completedExpanded ? controller.completed : []

                        CompletedRow {
                            required property var modelData

                            width: completedColumn.width
                            row: modelData
                        }
                    }
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "remindersHint"
                width: column.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("reminder.hint")
                color: Theme.color.textTertiary
                font.pixelSize: Theme.fontSize.xs
            }
        }
    }
}
