import QtQuick
import QtQuick.Layouts
import Kelo.Ui

// Every kit component on one page per group; main.cpp switches `page` and saves each as a PNG.
Window {
    id: window

    readonly property list<string> pages: ["buttons", "inputs", "cells", "avatars", "badges", "icons", "cards",
        "progress", "decor", "toast", "alert", "sheet", "update-alert", "update-downloading", "update-failed"]
    property string page: "buttons"

    width: Theme.layout.appMaxWidth
    height: 760
    visible: true
    color: Theme.color.bgApp

    onPageChanged: {
        ToastStore.hide();
        AlertDialogStore.dismiss();
        if (window.page === "update-alert")
            AlertDialogStore.showAlert("发现新版本 0.3.7", "修复问题并改进体验。", [{
                        "text": "稍后",
                        "style": "cancel"
                    }, {
                        "text": "立即更新"
                    }]);
        if (window.page === "update-downloading")
            ToastStore.show("正在下载更新，完成后将自动重启…");
        if (window.page === "update-failed")
            ToastStore.show("更新失败，可稍后重试或前往官网下载最新版");
        if (window.page === "toast")
            ToastStore.show("Copied to the clipboard");
        if (window.page === "alert")
            AlertDialogStore.showAlert("Leave the island?", "You can join again with the invite code.", [{
                        "text": "Stay",
                        "style": "cancel"
                    }, {
                        "text": "Leave",
                        "style": "destructive"
                    }]);
    }

    component Caption: Text {
        color: Theme.color.textSecondary
        font.pixelSize: Theme.fontSize.xs
        font.weight: Theme.weight.bold
    }

    Loader {
        anchors.fill: parent
        anchors.margins: Theme.space.s4
        sourceComponent: {
            switch (window.page) {
            case "buttons":
                return buttons;
            case "inputs":
                return inputs;
            case "cells":
                return cells;
            case "avatars":
                return avatars;
            case "badges":
                return badges;
            case "icons":
                return icons;
            case "cards":
            case "toast":
            case "alert":
                return cards;
            case "progress":
                return progress;
            case "decor":
            case "sheet":
                return decor;
            }
            return null;
        }
    }

    BottomSheet {
        visible: window.page === "sheet"

        Text {
            width: parent.width
            text: "Choose an avatar"
            font.pixelSize: Theme.fontSize.lg
            font.weight: Theme.weight.bold
            color: Theme.color.textPrimary
        }
        Item {
            width: 1
            height: Theme.space.s4
        }
        Button {
            width: parent.width
            label: "Save"
        }
        Item {
            width: 1
            height: Theme.space.s2
        }
        Button {
            width: parent.width
            label: "Cancel"
            variant: "secondary"
        }
    }

    Toast {}
    AlertDialog {}

    Component {
        id: buttons

        ColumnLayout {
            spacing: Theme.space.s3

            Caption {
                text: "Button variants (lg)"
            }
            Repeater {
                model: ["primary", "secondary", "ghost", "danger", "danger-outline", "pixel"]

                Button {
                    required property string modelData

                    label: modelData
                    variant: modelData
                    iconLeft: modelData === "primary" ? "send" : ""
                }
            }
            Caption {
                text: "Sizes, inline, disabled, busy"
            }
            RowLayout {
                spacing: Theme.space.s2

                Button {
                    label: "Small"
                    size: "sm"
                    block: false
                }
                Button {
                    label: "Medium"
                    size: "md"
                    block: false
                    iconRight: "chevron-right"
                }
                Button {
                    label: "Off"
                    size: "md"
                    block: false
                    disabled: true
                }
                Button {
                    label: "Busy"
                    size: "md"
                    block: false
                    busy: true
                }
            }
            Caption {
                text: "IconButton: ghost, soft, solid, surface, rounded"
            }
            RowLayout {
                spacing: Theme.space.s3

                IconButton {
                    Accessible.name: "Back"
                    Icon {
                        name: "chevron-left"
                    }
                }
                IconButton {
                    variant: "soft"
                    Accessible.name: "Add"
                    Icon {
                        name: "plus"
                        color: Theme.color.accent
                    }
                }
                IconButton {
                    variant: "solid"
                    Accessible.name: "Send"
                    Icon {
                        name: "send"
                        color: Theme.color.accentOn
                    }
                }
                IconButton {
                    variant: "surface"
                    Accessible.name: "More"
                    Icon {
                        name: "ellipsis"
                    }
                }
                IconButton {
                    variant: "soft"
                    shape: "rounded"
                    Accessible.name: "Gift"
                    Icon {
                        name: "gift"
                        color: Theme.color.accent
                    }
                }
                IconButton {
                    variant: "surface"
                    disabled: true
                    Accessible.name: "Off"
                    Icon {
                        name: "bell"
                    }
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: inputs

        ColumnLayout {
            spacing: Theme.space.s3

            Caption {
                text: "Input sm / md / lg, pill, invalid, icons"
            }
            Input {
                Layout.fillWidth: true
                size: "sm"
                placeholderText: "Small field"
            }
            Input {
                Layout.fillWidth: true
                placeholderText: "Search countries"
                iconLeft: "info"
            }
            Input {
                Layout.fillWidth: true
                size: "lg"
                text: "Typed text"
                iconRight: "close"
            }
            Input {
                Layout.fillWidth: true
                shape: "pill"
                placeholderText: "Pill field"
            }
            Input {
                Layout.fillWidth: true
                invalid: true
                text: "Invalid"
            }
            Input {
                id: focused

                Layout.fillWidth: true
                text: "Focused"
                Component.onCompleted: focused.forceActiveFocus()
            }
            Caption {
                text: "NameEditField 4/12 and 13/12"
            }
            NameEditField {
                Layout.fillWidth: true
                value: "Rova"
                maxLength: 12
            }
            NameEditField {
                Layout.fillWidth: true
                value: "Thirteen char"
                maxLength: 12
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: cells

        ColumnLayout {
            spacing: Theme.space.s3

            Caption {
                text: "CellsInput otp: empty, focused with 2 digits, full"
            }
            CellsInput {
                Layout.fillWidth: true
                placeholder: "····"
            }
            CellsInput {
                id: typing

                Layout.fillWidth: true
                value: "12"
                autoFocus: true
                onChangeText: text => typing.value = text
            }
            CellsInput {
                Layout.fillWidth: true
                length: 6
                value: "123456"
            }
            Caption {
                text: "CellsInput code (pixel typeface), invalid"
            }
            CellsInput {
                Layout.fillWidth: true
                variant: "code"
                value: "AB12"
            }
            CellsInput {
                Layout.fillWidth: true
                variant: "code"
                value: "XY9"
                invalid: true
            }
            Caption {
                text: "PixelCode 22 and 34"
            }
            PixelCode {
                code: "K7Q2"
            }
            PixelCode {
                code: "1,280"
                size: 34
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: avatars

        ColumnLayout {
            spacing: Theme.space.s4

            Caption {
                text: "rounded / squircle / circle; initials; online dots at 20, 40, 64"
            }
            RowLayout {
                spacing: Theme.space.s4

                Avatar {
                    name: "  amy"
                }
                Avatar {
                    name: "Bo"
                    shape: "squircle"
                    bg: Theme.palette.violet.s100
                    fg: Theme.color.accentText
                }
                Avatar {
                    name: ""
                    shape: "circle"
                }
                Avatar {
                    name: "Rova"
                    shape: "circle"
                    ring: Theme.color.accent
                }
            }
            RowLayout {
                spacing: Theme.space.s5

                Avatar {
                    name: "x"
                    size: 20
                    shape: "circle"
                    online: true
                }
                Avatar {
                    name: "Yan"
                    size: 40
                    shape: "circle"
                    online: true
                }
                Avatar {
                    name: "Zoe"
                    size: 64
                    shape: "squircle"
                    online: true
                }
            }
            Caption {
                text: "With pictures (mascots), cover and contain, ring"
            }
            RowLayout {
                spacing: Theme.space.s4

                Avatar {
                    size: 64
                    shape: "circle"
                    source: "qrc:/kelo/assets/mascots/mascot-pink.svg"
                    bg: Theme.palette.strawberry.s50
                }
                Avatar {
                    size: 64
                    source: "qrc:/kelo/assets/mascots/mascot-brown.svg"
                    imageResizeMode: "contain"
                }
                Avatar {
                    size: 64
                    shape: "squircle"
                    source: "qrc:/kelo/assets/mascots/mascot-yellow.svg"
                    ring: Theme.color.accent
                    ringWidth: 3
                    online: true
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: badges

        ColumnLayout {
            spacing: Theme.space.s3

            Repeater {
                model: ["soft", "solid", "outline", "pixel"]

                ColumnLayout {
                    id: variantRow

                    required property string modelData

                    spacing: Theme.space.s1

                    Caption {
                        text: variantRow.modelData
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: Theme.space.s2

                        Repeater {
                            model: ["berry", "coffee", "honey", "green", "ink", "gray"]

                            Badge {
                                required property string modelData

                                label: modelData
                                color: modelData
                                // qmllint disable unqualified
                                variant: variantRow.modelData
                                // qmllint enable unqualified
                            }
                        }
                    }
                }
            }
            Caption {
                text: "small, dot, icon"
            }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.space.s2

                Badge {
                    label: "small"
                    small: true
                }
                Badge {
                    label: "online"
                    color: "green"
                    dot: true
                }
                Badge {
                    label: "120"
                    color: "honey"
                    variant: "solid"
                    iconLeft: "shell"
                }
                Badge {
                    label: "NEW"
                    variant: "pixel"
                    small: true
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: icons

        ColumnLayout {
            spacing: Theme.space.s3

            Caption {
                text: "All icons (22), then the filled forms"
            }
            Grid {
                columns: 6
                columnSpacing: Theme.space.s3
                rowSpacing: Theme.space.s3

                Repeater {
                    model: ["chevron-left", "chevron-right", "copy", "quote", "bell", "shield", "hexagon", "shell",
                        "users", "activity", "lock", "plus", "close", "alert-triangle", "refresh", "rotate", "info",
                        "clock", "send", "share", "mail-card", "message-circle", "home", "user", "check", "wechat",
                        "ellipsis", "pencil", "circle-check", "image", "camera", "gift", "mic", "keyboard", "monitor"]

                    Column {
                        id: cell

                        required property string modelData

                        width: 56
                        spacing: 2

                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 36
                            height: 36
                            radius: Theme.radius.sm
                            color: Theme.color.bgSurface
                            border.color: Theme.color.borderSubtle

                            Icon {
                                anchors.centerIn: parent
                                name: cell.modelData
                                color: cell.modelData === "circle-check" ? Theme.color.success : Theme.color.textPrimary
                            }
                        }
                        Text {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: cell.modelData
                            font.pixelSize: 8
                            elide: Text.ElideRight
                            color: Theme.color.textTertiary
                        }
                    }
                }
            }
            Row {
                spacing: Theme.space.s4

                Repeater {
                    model: ["shell", "message-circle", "user", "home"]

                    Row {
                        id: pair

                        required property string modelData

                        spacing: Theme.space.s1

                        Icon {
                            name: pair.modelData
                            size: 28
                            color: Theme.color.accent
                        }
                        Icon {
                            name: pair.modelData
                            size: 28
                            color: Theme.color.accent
                            filled: true
                        }
                    }
                }
            }
            Row {
                spacing: Theme.space.s2

                Icon {
                    name: "no-such-icon"
                }
                Caption {
                    text: "<- unknown; 16 / 24 / 40:"
                }
                Icon {
                    name: "gift"
                    size: 16
                }
                Icon {
                    name: "gift"
                    size: 24
                }
                Icon {
                    name: "gift"
                    size: 40
                    strokeWidth: 1.5
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: cards

        ColumnLayout {
            spacing: Theme.space.s4

            Repeater {
                model: ["soft", "flat", "accent"]

                Card {
                    id: variantCard

                    required property string modelData

                    Layout.fillWidth: true
                    variant: modelData

                    Column {
                        spacing: Theme.space.s1

                        Text {
                            text: "Card " + variantCard.variant
                            font.pixelSize: Theme.fontSize.md
                            font.weight: Theme.weight.bold
                            color: Theme.color.textPrimary
                        }
                        Text {
                            text: "Rounded content panel, radius 18, padding 16."
                            font.pixelSize: Theme.fontSize.sm
                            color: Theme.color.textSecondary
                        }
                    }
                }
            }
            Caption {
                text: "Shadows xs, sm, md, lg, accent"
            }
            Grid {
                columns: 3
                spacing: 64
                leftPadding: Theme.space.s6
                topPadding: Theme.space.s4

                Repeater {
                    model: [Theme.shadows.xs, Theme.shadows.sm, Theme.shadows.md, Theme.shadows.lg,
                        Theme.shadows.accent]

                    Item {
                        id: swatch

                        required property ShadowToken modelData

                        width: 56
                        height: 56

                        Shadow {
                            anchors.fill: box
                            cornerRadius: box.radius
                            token: swatch.modelData
                        }
                        Rectangle {
                            id: box

                            anchors.fill: parent
                            radius: Theme.radius.md
                            color: Theme.color.bgSurface
                        }
                    }
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: progress

        ColumnLayout {
            spacing: Theme.space.s4

            Caption {
                text: "ProgressBar 0/4, 1/4, 3/4, 4/4, 2/6"
            }
            Repeater {
                model: [[0, 4], [1, 4], [3, 4], [4, 4], [2, 6]]

                ProgressBar {
                    required property var modelData

                    Layout.fillWidth: true
                    count: modelData[0]
                    total: modelData[1]
                }
            }
            Caption {
                text: "GradientBackground presets"
            }
            Row {
                spacing: Theme.space.s2

                Repeater {
                    model: ["violet-top", "violet-strong", "violet-soft", "plain", "surface"]

                    GradientBackground {
                        required property string modelData

                        width: 68
                        height: 160
                        preset: modelData
                        border.color: Theme.color.borderDefault
                    }
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Component {
        id: decor

        ColumnLayout {
            spacing: Theme.space.s4

            Caption {
                text: "Mascot pink / brown / yellow (120, 80, 60)"
            }
            Row {
                spacing: Theme.space.s4

                Mascot {}
                Mascot {
                    variant: "brown"
                    size: 80
                }
                Mascot {
                    variant: "yellow"
                    size: 60
                }
            }
            Caption {
                text: "IslandBubbles 128 and 200 (static), ShellIcon 15 / 32 ribs"
            }
            Row {
                spacing: Theme.space.s6

                IslandBubbles {}
                IslandBubbles {
                    size: 200
                }
            }
            Row {
                spacing: Theme.space.s3

                ShellIcon {}
                ShellIcon {
                    size: 32
                    ribs: true
                }
                PixelCode {
                    code: "350"
                    size: 18
                    color: Theme.palette.honey.s700
                }
            }
            FadeUp {
                Text {
                    text: "FadeUp (at its end under reduced motion)"
                    color: Theme.color.textSecondary
                }
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }
}
