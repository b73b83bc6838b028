pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatManage

// A bottom sheet that edits one text field. Every opening starts from `initialValue`. The trimmed
// value must be non-empty, at most `maxLength` long and different from the initial one; "Save" or
// Enter submits it, and the owner answers with succeed() (the sheet closes) or fail() (an error
// shows and the value can be submitted again).
BottomSheet {
    id: root

    property string title
    property string hint
    property string initialValue
    property int maxLength: 20
    property string placeholder

    property string value
    property bool busy: false
    property bool failed: false
    readonly property var fieldState: ManageRules.fieldState(root.value, root.initialValue, root.maxLength, root.busy)

    signal submit(string value)

    function succeed() {
        root.busy = false;
        root.close();
    }
    function fail() {
        root.busy = false;
        root.failed = true;
    }
    function trySubmit() {
        if (!root.fieldState.canSave)
            return;
        root.busy = true;
        root.failed = false;
        root.submit(root.value.trim());
    }

    onVisibleChanged: {
        if (root.visible) {
            root.value = root.initialValue;
            root.busy = false;
            root.failed = false;
            field.field.forceActiveFocus();
        }
    }

    Item {
        width: parent.width
        height: 40

        Text {
            textFormat: Text.PlainText
            objectName: "fieldSheetTitle"
            anchors.centerIn: parent
            text: root.title
            font.pixelSize: Theme.fontSize.md
            font.weight: Font.DemiBold
            color: Theme.color.textPrimary
        }
        IconButton {
            objectName: "fieldSheetClose"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            Accessible.name: I18n.t("common.close")
            onPress: root.close()

            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 18
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        visible: root.hint !== ""
        width: parent.width
        bottomPadding: Theme.space.s3
        wrapMode: Text.Wrap
        text: root.hint
        font.pixelSize: Theme.fontSize.sm
        color: Theme.color.textSecondary
    }
    NameEditField {
        id: field

        objectName: "fieldSheetField"
        width: parent.width
        value: root.value
        maxLength: root.maxLength
        placeholder: root.placeholder
        accessibleName: root.title
        invalid: root.fieldState.tooLong
        onChangeText: text => {
            root.value = text;
            root.failed = false;
        }
    }
    Connections {
        target: field.field

        function onAccepted() {
            root.trySubmit();
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "fieldSheetError"
        visible: root.fieldState.tooLong || root.failed
        width: parent.width
        topPadding: Theme.space.s1
        wrapMode: Text.Wrap
        text: root.fieldState.tooLong ? I18n.t("group.nameTooLong", {
                                                   "count": root.maxLength
                                               }) : I18n.t("me.saveFailed")
        font.pixelSize: Theme.fontSize.xs
        color: Theme.color.danger
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Item {
        width: parent.width
        height: Theme.space.s4
    }
    Button {
        objectName: "fieldSheetSave"
        width: parent.width
        label: I18n.t("common.save")
        busy: root.busy
        disabled: !root.fieldState.canSave && !root.busy
        onPress: root.trySubmit()
    }
}
