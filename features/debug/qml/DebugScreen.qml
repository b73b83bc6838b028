pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.Frame
import Kelo.ChatList as ChatList
import Kelo.ChatMessages
import Kelo.Debug

// The developer tools ("/debug"), built only into a program configured with KELO_DEBUG_TOOLS. Its
// labels are fixed developer texts, not dictionary entries.
Screen {
    id: root

    required property var params

    // The first-meet card with fixed sample data; its entries do nothing.
    readonly property var sampleCard: ({
            "items": [{
                    "id": "zizu",
                    "title": "测测你们的性格",
                    "subtitle": "Zizu",
                    "action": {
                        "type": "say",
                        "target": "agent",
                        "payload": {
                            "text": "zizu"
                        }
                    }
                }, {
                    "id": "story",
                    "title": "听小章鱼讲故事",
                    "action": {
                        "type": "say",
                        "target": "agent",
                        "payload": {
                            "text": "story"
                        }
                    }
                }, {
                    "id": "guide",
                    "title": "岛屿指南",
                    "action": {
                        "type": "showImage",
                        "target": "",
                        "payload": {
                            "url": "https://example.invalid/guide.png"
                        }
                    }
                }],
            "footerHint": "MORE STOPS SOON",
            "ticket": {
                "foundedAt": "2026.12.16",
                "code": {
                    "value": "K7Q2",
                    "voided": true
                }
            }
        })
    readonly property var sampleMembers: [{
            "name": "阿澄",
            "avatarKey": "preset:1-1"
        }, {
            "name": "小舟",
            "avatarKey": "preset:1-2"
        }]

    objectName: "debugScreen"

    DebugToolsController {
        id: tools

        services: DebugToolsServices
    }

    Rectangle {
        id: header

        anchors.left: parent.left
        anchors.right: parent.right
        implicitHeight: Theme.layout.navHeight
        color: Theme.color.bgSurface

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "调试"
            color: Theme.color.textPrimary
            font.pixelSize: Theme.fontSize.lg
            font.weight: Theme.weight.black
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Button {
            testID: "debugClose"
            anchors.right: parent.right
            anchors.rightMargin: Theme.space.s3
            anchors.verticalCenter: parent.verticalCenter
            label: "关闭"
            variant: "ghost"
            size: "sm"
            block: false
            focus: true
            onPress: Router.back()
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.color.borderSubtle
        }
    }

    Flickable {
        id: scroller

        objectName: "debugScroll"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: body.implicitHeight + 2 * Theme.space.s4
        clip: true

        Column {
            id: body

            x: Theme.space.s4
            y: Theme.space.s4
            width: scroller.width - 2 * Theme.space.s4
            spacing: Theme.space.s5

            DebugSection {
                title: "接口环境"
                width: body.width

                Row {
                    spacing: Theme.space.s2

                    Repeater {
                        model: tools.environments

                        Button {
                            required property var modelData

                            testID: "debugEnv_" + modelData.name
                            label: modelData.label
                            variant: modelData.current ? "primary" : "secondary"
                            size: "sm"
                            block: false
                            Accessible.checkable: true
                            Accessible.checked: modelData.current
                            onPress: tools.selectEnvironment(modelData.name)
                        }
                    }
                }
                Card {
                    variant: "flat"
                    width: body.width
                    padding: Theme.space.s3

                    Column {
                        width: body.width - 2 * Theme.space.s3
                        spacing: Theme.space.s1

                        DebugValueRow {
                            width: parent.width
                            key: "当前"
                            value: tools.currentLabel
                        }
                        DebugValueRow {
                            width: parent.width
                            key: "API"
                            value: tools.apiBaseUrl
                        }
                        DebugValueRow {
                            width: parent.width
                            key: "WS"
                            value: tools.wsUrl
                        }
                    }
                }
            }

            DebugSection {
                title: "探活 /health"
                width: body.width

                Row {
                    spacing: Theme.space.s3

                    Button {
                        testID: "debugHealth"
                        label: "探活 /health"
                        variant: "secondary"
                        size: "sm"
                        block: false
                        busy: tools.probing
                        onPress: tools.probeHealth()
                    }
                    Text {
                        objectName: "debugHealthResult"
                        anchors.verticalCenter: parent.verticalCenter
                        width: body.width - x
                        textFormat: Text.PlainText
                        text: tools.healthText
                        elide: Text.ElideRight
                        color: tools.healthText.startsWith("error") ? Theme.color.danger : Theme.color.textPrimary
                        font.family: Theme.fontFamily.mono
                        font.pixelSize: Theme.fontSize.xs
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                }
            }

            DebugSection {
                title: "埋点"
                width: body.width

                Card {
                    variant: "flat"
                    width: body.width
                    padding: Theme.space.s3

                    Column {
                        width: body.width - 2 * Theme.space.s3
                        spacing: Theme.space.s1

                        Repeater {
                            model: tools.trackingRows

                            DebugValueRow {
                                required property var modelData

                                width: parent.width
                                key: modelData.key
                                value: modelData.value
                            }
                        }
                    }
                }
                Button {
                    testID: "debugPing"
                    label: tools.pingLabel
                    variant: "secondary"
                    size: "sm"
                    block: false
                    onPress: tools.sendPing()
                }
            }

            DebugSection {
                title: "引导流程（邀请调试）"
                width: body.width

                Button {
                    testID: "debugInviteReveal"
                    label: "→ 邀请码分享（直达 reveal）"
                    variant: "secondary"
                    size: "sm"
                    block: false
                    onPress: tools.openInviteReveal()
                }
                Button {
                    testID: "debugOnboarding"
                    label: "→ 完整引导流程"
                    variant: "secondary"
                    size: "sm"
                    block: false
                    onPress: tools.openOnboardingFlow()
                }
            }

            DebugSection {
                title: "初见卡预览（Plan F 登岛回执）"
                width: body.width

                FirstMeetTicketCard {
                    width: Math.min(360, body.width)
                    cardData: root.sampleCard
                    members: root.sampleMembers
                    itemEnabled: item => true
                    resolveAvatar: key => typeof key === "string" ? ChatList.AvatarRules.avatarPictureSource(key) : ""
                }
            }
        }
    }
}
