pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.Frame

// The country and region picker: a full-height sheet with search and a sectioned list. Each row shows
// the region's name and dial code; every row sharing the selected code is ticked.
BottomSheet {
    id: root

    property string selectedAreaCode
    property var allowedDialCodes: []
    property string displayLocale: I18n.locale

    signal select(var entry)
    signal requestClose

    objectName: "countryPicker"
    onClose: root.requestClose()
    onVisibleChanged: {
        if (root.visible) {
            search.text = "";
            search.forceActiveFocus();
        }
    }

    Item {
        id: pickerBody

        width: parent ? parent.width : 0
        implicitHeight: Math.max(320, (root.Window.height > 0 ? root.Window.height : 700) - 64)

        Item {
            id: header

            width: parent.width
            height: 44

            IconButton {
                objectName: "countryPickerClose"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                size: 36
                Accessible.name: I18n.t("common.close")
                onPress: root.requestClose()

                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 20
                    color: Theme.color.textPrimary
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: I18n.t("login.countryPicker.title")
                font.pixelSize: Theme.fontSize.lg
                font.weight: Theme.weight.bold
                color: Theme.color.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Input {
            id: search

            objectName: "countryPickerSearch"
            anchors.top: header.bottom
            anchors.topMargin: Theme.space.s2
            width: parent.width
            size: "sm"
            shape: "pill"
            rightPadding: clearButton.visible ? 44 : sidePadding
            placeholderText: I18n.t("login.countryPicker.searchPlaceholder")
            Keys.onEscapePressed: root.requestClose()
            Keys.onDownPressed: list.forceActiveFocus()

            IconButton {
                id: clearButton

                objectName: "countryPickerClear"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                size: 32
                visible: search.text.length > 0
                Accessible.name: I18n.t("common.close")
                onPress: search.text = ""

                Icon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 16
                    color: Theme.color.textTertiary
                }
            }
        }

        CountryPickerModel {
            id: pickerModel

            displayLocale: root.displayLocale
            allowedDialCodes: root.allowedDialCodes
            query: search.text
            selectedAreaCode: root.selectedAreaCode
        }

        ListView {
            id: list

            objectName: "countryPickerList"
            anchors.top: search.bottom
            anchors.topMargin: Theme.space.s2
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: pickerModel
            activeFocusOnTab: true
            keyNavigationEnabled: true
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            section.property: "sectionKey"
            section.criteria: ViewSection.FullString
            section.labelPositioning: ViewSection.InlineLabels | ViewSection.CurrentLabelAtStart
            // A component of its own file: Qt 6.4 cannot create a section label from a component
            // bound to this file's context. The list is its parent, which keeps it alive.
            section.delegate: Qt.createComponent("CountrySectionLabel.qml", Component.PreferSynchronous, list)
            // Dragging the list puts the keyboard away from the search field.
            onMovementStarted: list.forceActiveFocus()
            Keys.onReturnPressed: {
                if (list.currentIndex >= 0)
                    root.select(pickerModel.entryAt(list.currentIndex));
            }
            Keys.onEscapePressed: root.requestClose()

            delegate: PressableScale {
                id: row

                required property int index
                required property string iso2
                required property string displayName
                required property string dialCode
                required property bool selected

                objectName: "countryRow_" + row.iso2
                width: ListView.view.width
                height: 48
                scaleTo: 0.99
                text: row.displayName + " +" + row.dialCode
                onPress: {
                    list.forceActiveFocus();
                    root.select(pickerModel.entryAt(row.index));
                }

                Rectangle {
                    anchors.fill: parent
                    color: row.ListView.isCurrentItem && list.activeFocus ? Theme.color.bgHover : "transparent"
                }
                Text {
                    textFormat: Text.PlainText
                    x: Theme.space.s3
                    width: parent.width - x - code.width - check.width - 3 * Theme.space.s3
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.displayName
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: Theme.fontSize.base
                    color: Theme.color.textPrimary
                }
                Text {
                    id: code

                    textFormat: Text.PlainText
                    anchors.right: check.left
                    anchors.rightMargin: Theme.space.s3
                    anchors.verticalCenter: parent.verticalCenter
                    text: "+" + row.dialCode
                    font.family: Theme.fontFamily.mono
                    font.pixelSize: Theme.fontSize.sm
                    color: Theme.color.textSecondary
                }
                Item {
                    id: check

                    anchors.right: parent.right
                    anchors.rightMargin: Theme.space.s3
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20

                    Icon {
                        anchors.centerIn: parent
                        visible: row.selected
                        name: "check"
                        size: 20
                        color: Theme.color.accent
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    x: Theme.space.s3
                    width: parent.width - x
                    height: 1
                    color: Theme.color.borderSubtle
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "countryPickerEmpty"
                anchors.centerIn: parent
                visible: pickerModel.count === 0
                text: I18n.t("login.countryPicker.empty")
                font.pixelSize: Theme.fontSize.base
                color: Theme.color.textSecondary
            }
        }
    }
}
