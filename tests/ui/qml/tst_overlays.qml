import QtQuick
import QtQuick.Controls
import QtTest
import Kelo.I18n
import Kelo.Ui

Item {
    id: top

    width: 420
    height: 700

    Toast {
        id: toast
    }
    AlertDialog {
        id: alert
    }

    Component {
        id: sheetComponent

        BottomSheet {
            id: sheet

            property int closeRequests: 0

            onClose: sheet.closeRequests += 1

            Text {
                objectName: "sheetContent"
                text: "Inside"
            }
        }
    }

    TestCase {
        name: "Overlays"
        when: windowShown

        function init() {
            ReducedMotionController.reducedMotion = false;
            ToastStore.hide();
            AlertDialogStore.dismiss();
        }

        function test_toastShowsTheStoreMessage() {
            verify(!toast.visible);
            ToastStore.show("Copied");
            verify(toast.visible);
            compare(findChild(toast, "toastText").text, "Copied");
            ToastStore.show("Saved");
            compare(findChild(toast, "toastText").text, "Saved");
            ToastStore.hide();
            verify(!toast.visible);
        }

        function test_toastTakesNoPress() {
            ToastStore.show("Copied");
            verify(!toast.enabled);
        }

        function test_alertHeadlineFromMessage() {
            let pressed = [];
            AlertDialogStore.show({
                "title": "  ",
                "message": " Network is down ",
                "buttons": []
            });
            tryVerify(() => alert.opened);
            compare(findChild(alert.contentItem, "alertHeadline").text, "Network is down");
            verify(!findChild(alert.contentItem, "alertBody").visible);
            const ok = findChild(alert.contentItem, "alertButton0");
            verify(ok);
            // "OK" in the build's language (zh-CN "确定").
            verify(["OK", "确定"].indexOf(ok.buttonText) >= 0, ok.buttonText);
            compare(ok.buttonText, I18n.t("common.ok"));
            tryVerify(() => ok.width > 100);
            verify(!findChild(alert.contentItem, "alertButton1"));
            mouseClick(ok);
            verify(!AlertDialogStore.shown);
            tryVerify(() => !alert.visible);
        }

        function test_alertButtonRunsAfterDismissal() {
            let log = [];
            AlertDialogStore.showAlert("Delete?", "It cannot be undone.", [{
                        "text": "Cancel",
                        "style": "cancel"
                    }, {
                        "text": "Delete",
                        "style": "destructive",
                        "onPress": () => log.push(AlertDialogStore.shown ? "open" : "closed")
                    }]);
            tryVerify(() => alert.opened);
            compare(findChild(alert.contentItem, "alertBody").text, "It cannot be undone.");
            const cancel = findChild(alert.contentItem, "alertButton0");
            const destroy = findChild(alert.contentItem, "alertButton1");
            tryVerify(() => cancel.width > 0);
            compare(cancel.width, destroy.width);
            compare(cancel.height, 40);
            mouseClick(destroy);
            compare(log, ["closed"]);
        }

        function test_alertIgnoresPressesOutside() {
            AlertDialogStore.showAlert("Stay", "", []);
            tryVerify(() => alert.opened);
            mouseClick(alert.contentItem, 5, 5);
            verify(AlertDialogStore.shown);
        }

        function test_alertKeyboard() {
            let log = [];
            AlertDialogStore.showAlert("Leave?", "", [{
                        "text": "Stay",
                        "style": "cancel",
                        "onPress": () => log.push("stay")
                    }, {
                        "text": "Leave",
                        "onPress": () => log.push("leave")
                    }]);
            tryVerify(() => alert.opened);
            // The cancel button has the focus: Enter never confirms by accident.
            tryVerify(() => findChild(alert.contentItem, "alertButton0").activeFocus);
            tryVerify(() => findChild(alert.contentItem, "alertButton1").width > 0);
            keyClick(Qt.Key_Tab);
            verify(findChild(alert.contentItem, "alertButton1").activeFocus);
            keyClick(Qt.Key_Escape);
            compare(log, ["stay"]);
            verify(!AlertDialogStore.shown);
        }

        function test_sheetSlidesAwayBeforeUnmounting() {
            const sheet = createTemporaryObject(sheetComponent, top);
            verify(!sheet.mounted);
            sheet.visible = true;
            verify(sheet.mounted);
            tryCompare(sheet, "progress", 1, 1000);
            sheet.visible = false;
            // Still mounted, sliding out.
            verify(sheet.mounted);
            wait(60);
            verify(sheet.mounted);
            verify(sheet.progress > 0 && sheet.progress < 1);
            tryVerify(() => !sheet.mounted, 1000);
            compare(sheet.progress, 0);
        }

        function test_sheetReopensWhileClosing() {
            const sheet = createTemporaryObject(sheetComponent, top, {
                "visible": true
            });
            tryCompare(sheet, "progress", 1, 1000);
            sheet.visible = false;
            wait(40);
            sheet.visible = true;
            tryCompare(sheet, "progress", 1, 1000);
            verify(sheet.mounted);
        }

        function test_sheetCloseRequests() {
            const sheet = createTemporaryObject(sheetComponent, top, {
                "visible": true
            });
            tryCompare(sheet, "progress", 1, 1000);
            // Escape and the mask both ask the owner to close; the sheet itself stays until told.
            keyClick(Qt.Key_Escape);
            compare(sheet.closeRequests, 1);
            mouseClick(top, 200, 20);
            compare(sheet.closeRequests, 2);
            verify(sheet.mounted);
        }

        function test_sheetUnderReducedMotion() {
            ReducedMotionController.reducedMotion = true;
            const sheet = createTemporaryObject(sheetComponent, top, {
                "visible": true
            });
            tryCompare(sheet, "progress", 1, 200);
            sheet.visible = false;
            tryVerify(() => !sheet.mounted, 200);
        }
    }
}
