pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n

// One island's missions: the banner with today's figures, the open missions, then the done ones.
Flickable {
    id: root

    required property var page
    property bool refreshing: false

    signal pullRefresh
    signal open(string href)

    contentHeight: content.implicitHeight + Theme.space.s8
    boundsBehavior: Flickable.DragOverBounds
    clip: true
    onDragEnded: {
        if (root.contentY < -64)
            root.pullRefresh();
    }

    Spinner {
        anchors.horizontalCenter: parent.horizontalCenter
        y: -root.contentY - 28
        visible: root.refreshing || root.contentY < -16
        size: 20
        color: Theme.palette.violet.s500
    }

    Column {
        id: content

        x: Theme.space.s5
        y: Theme.space.s2
        width: root.width - 2 * Theme.space.s5
        spacing: Theme.space.s3

        Rectangle {
            objectName: "missionsBanner"
            width: parent.width
            height: 128
            radius: Theme.radius.card
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop {
                    position: 0
                    color: Theme.palette.violet.s500
                }
                GradientStop {
                    position: 1
                    color: Theme.palette.violet.s700
                }
            }

            Text {
                x: Theme.space.s5
                y: Theme.space.s4
                width: parent.width - 2 * Theme.space.s5
                text: root.page.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Theme.fontSize.lg
                font.weight: Theme.weight.black
                color: Theme.color.textOnAccent
            }

            Row {
                id: figures

                x: Theme.space.s5
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Theme.space.s4
                width: parent.width - 2 * Theme.space.s5

                Repeater {
                    model: [
                        {
                            "value": "+" + root.page.todayEarned,
                            "label": I18n.t("missions.bannerTodayLabel"),
                            "honey": false
                        },
                        {
                            "value": "+" + root.page.upForGrabs,
                            "label": I18n.t("missions.bannerRemainingLabel"),
                            "honey": true
                        },
                        {
                            "value": root.page.streakDays,
                            "label": I18n.t("missions.bannerStreakLabel"),
                            "honey": false
                        }
                    ]

                    Column {
                        id: figure

                        required property var modelData

                        width: figures.width / 3
                        spacing: 2
                        Accessible.role: Accessible.StaticText
                        Accessible.name: figure.modelData.label + " " + figure.modelData.value

                        Text {
                            textFormat: Text.PlainText
                            text: figure.modelData.value
                            font.pixelSize: Theme.fontSize.xl
                            font.weight: Theme.weight.black
                            color: figure.modelData.honey ? Theme.palette.honey.s300 : Theme.color.textOnAccent
                        }

                        Text {
                            textFormat: Text.PlainText
                            text: figure.modelData.label
                            font.pixelSize: Theme.fontSize.xs
                            color: Theme.palette.violet.s100
                        }
                    }
                }
            }
        }

        Text {
            textFormat: Text.PlainText
            visible: !root.page.hasMissions
            width: parent.width
            topPadding: Theme.space.s6
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("missions.emptyNoMissions")
            font.pixelSize: Theme.fontSize.sm
            color: Theme.color.textSecondary
        }

        Repeater {
            model: root.page.open

            MissionRow {
                required property var modelData

                width: content.width
                row: modelData
                done: false
                onOpen: href => root.open(href)
            }
        }

        Item {
            visible: root.page.done.length > 0
            width: parent.width
            height: 28

            Rectangle {
                anchors.left: parent.left
                anchors.right: doneLabel.left
                anchors.rightMargin: Theme.space.s2
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: Theme.color.borderDefault
            }

            Text {
                id: doneLabel

                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: I18n.t("missions.completedSection")
                font.pixelSize: Theme.fontSize.xs
                font.weight: Theme.weight.bold
                color: Theme.color.textTertiary
            }

            Rectangle {
                anchors.left: doneLabel.right
                anchors.right: parent.right
                anchors.leftMargin: Theme.space.s2
                anchors.verticalCenter: parent.verticalCenter
                height: 1
                color: Theme.color.borderDefault
            }
        }

        Repeater {
            model: root.page.done

            MissionRow {
                required property var modelData

                width: content.width
                row: modelData
                done: true
            }
        }
    }
}
