pragma Singleton
pragma ComponentBehavior: Bound
import QtQuick
import Kelo.Ui

// The overlay services for screens: the toast and the alert dialog.
QtObject {
    // Shows `message` as the toast for 3 seconds, replacing any toast shown.
    function showToast(message: string) {
        ToastStore.show(message);
    }

    // Shows an alert request {title, message, buttons: [{text, style, onPress}]}.
    function showAlertDialog(request: var) {
        AlertDialogStore.show(request);
    }

    // The short form for confirmations: each button's onPress runs after the dialog has closed.
    function showAlert(title: string, message: string, buttons: var) {
        AlertDialogStore.showAlert(title, message === undefined ? "" : message, buttons === undefined ? [] : buttons);
    }
}
