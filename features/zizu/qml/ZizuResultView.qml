pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as Controls
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// The reading: the type with its picture and description, the locked-in type with its reasoning,
// and a quick read on the two; "Back to chat" and "Test again" in a fading footer.
Item {
    id: root

    // The reading's fields (zizu_type, reasoning, zizu_description, roast_execution, image_url).
    property var zizu: ({})
    readonly property string typeName: String(root.zizu.zizu_type ?? "")
    readonly property string imageUrl: String(root.zizu.image_url ?? "")

    signal back
    signal retest

    Flickable {
        id: scroller

        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 64 + footer.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Controls.ScrollBar.vertical: Controls.ScrollBar {}

        Column {
            id: column

            x: (scroller.width - column.width) / 2
            y: 64
            width: Math.min(scroller.width - 2 * Theme.space.s5, 560)
            spacing: Theme.space.s4

            Card {
                objectName: "zizuTypeCard"
                width: column.width
                padding: Theme.space.s5

                Column {
                    width: parent.width
                    spacing: Theme.space.s3

                    Text {
                        textFormat: Text.PlainText
                        text: I18n.t("onboarding.revealKicker")
                        color: Theme.color.textSecondary
                        font.pixelSize: Theme.fontSize.sm
                        font.weight: Theme.weight.bold
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "zizuTypeName"
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: root.typeName
                        color: Theme.palette.violet.s700
                        font.pixelSize: 30
                        font.weight: Theme.weight.black
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    Item {
                        width: parent.width
                        height: Math.min(parent.width, 280)

                        BubbleImage {
                            id: picture

                            objectName: "zizuPicture"
                            anchors.fill: parent
                            source: root.imageUrl
                            cacheKey: root.imageUrl
                            cache: ImageCache
                            radius: Theme.radius.lg
                            visible: root.imageUrl !== "" && picture.status === BubbleImage.Ready
                        }
                        // Without a picture, or when it cannot be loaded: the octopus in its glasses.
                        Mascot {
                            objectName: "zizuPictureFallback"
                            anchors.centerIn: parent
                            visible: !picture.visible
                            variant: "pink"
                            size: Math.min(parent.height, 200)
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        wrapMode: Text.Wrap
                        lineHeight: 1.35
                        text: String(root.zizu.zizu_description ?? "")
                        color: Theme.color.textPrimary
                        font.pixelSize: Theme.fontSize.base
                    }
                }
            }

            Card {
                width: column.width
                padding: Theme.space.s5

                Column {
                    width: parent.width
                    spacing: Theme.space.s2

                    Row {
                        spacing: Theme.space.s2

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: Theme.color.success
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: I18n.t("onboarding.revealLockedEyebrow")
                            color: Theme.color.textSecondary
                            font.pixelSize: Theme.fontSize.xs
                            font.weight: Theme.weight.bold
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: Theme.space.s2

                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, parent.width - chip.width - Theme.space.s2)
                            elide: Text.ElideRight
                            text: root.typeName
                            color: Theme.color.textPrimary
                            font.pixelSize: Theme.fontSize.lg
                            font.weight: Theme.weight.black
                        }
                        Rectangle {
                            id: chip

                            anchors.verticalCenter: parent.verticalCenter
                            width: chipText.implicitWidth + 2 * Theme.space.s2
                            height: chipText.implicitHeight + Theme.space.s1
                            radius: height / 2
                            color: Theme.color.accentSoft

                            Text {
                                id: chipText

                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: I18n.t("onboarding.revealMatch")
                                color: Theme.palette.violet.s700
                                font.pixelSize: Theme.fontSize.xs
                                font.weight: Theme.weight.bold
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        wrapMode: Text.Wrap
                        lineHeight: 1.35
                        text: String(root.zizu.reasoning ?? "")
                        color: Theme.color.textPrimary
                        font.pixelSize: Theme.fontSize.sm
                    }
                }
            }

            Card {
                width: column.width
                padding: Theme.space.s5

                Column {
                    width: parent.width
                    spacing: Theme.space.s2

                    Row {
                        spacing: Theme.space.s2

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 4
                            height: 16
                            radius: 2
                            color: Theme.palette.violet.s500
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: I18n.t("onboarding.revealReadingTitle")
                            color: Theme.color.textPrimary
                            font.pixelSize: Theme.fontSize.base
                            font.weight: Theme.weight.black
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        wrapMode: Text.Wrap
                        lineHeight: 1.35
                        text: String(root.zizu.roast_execution ?? "")
                        color: Theme.color.textPrimary
                        font.pixelSize: Theme.fontSize.sm
                    }
                }
            }
        }
    }

    // The top fade under the back button.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        gradient: Gradient {
            GradientStop {
                position: 0
                color: Theme.color.bgApp
            }
            GradientStop {
                position: 1
                color: "transparent"
            }
        }
    }

    Item {
        id: footer

        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: buttons.implicitHeight + 2 * Theme.space.s5 + Theme.space.s4

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: "transparent"
                }
                GradientStop {
                    position: 0.3
                    color: Theme.color.bgApp
                }
            }
        }
        Column {
            id: buttons

            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.space.s5
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width - 2 * Theme.space.s5, 560)
            spacing: Theme.space.s2

            Button {
                testID: "zizuBackToChat"
                width: parent.width
                label: I18n.t("zizu.backToChat")
                onPress: root.back()
            }
            Button {
                testID: "zizuRetest"
                width: parent.width
                variant: "ghost"
                label: I18n.t("zizu.retest")
                onPress: root.retest()
            }
        }
    }
}
