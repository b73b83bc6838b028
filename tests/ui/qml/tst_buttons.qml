import QtQuick
import QtTest
import Kelo.Ui

Item {
    id: top

    width: 420
    height: 400

    Component {
        id: buttonComponent

        Button {
            width: 300
            label: "Save"
        }
    }
    Component {
        id: inlineButtonComponent

        Button {
            label: "Go"
            block: false
            size: "sm"
        }
    }
    Component {
        id: iconButtonComponent

        IconButton {
            Accessible.name: "Close"
            Icon {
                name: "close"
            }
        }
    }
    Component {
        id: iconComponent

        Icon {}
    }

    TestCase {
        name: "Buttons"
        when: windowShown

        SignalSpy {
            id: pressSpy

            signalName: "press"
        }

        function init() {
            ReducedMotionController.reducedMotion = false;
        }

        function test_pressFires() {
            const button = createTemporaryObject(buttonComponent, top);
            pressSpy.clear();
            pressSpy.target = button;
            mouseClick(button);
            compare(pressSpy.count, 1);
            compare(button.Accessible.name, "Save");
        }

        function test_keyboardPresses() {
            const button = createTemporaryObject(buttonComponent, top);
            pressSpy.clear();
            pressSpy.target = button;
            button.forceActiveFocus();
            keyClick(Qt.Key_Return);
            keyClick(Qt.Key_Space);
            compare(pressSpy.count, 2);
        }

        function test_blockedStates_data() {
            return [{
                    "tag": "busy",
                    "busy": true,
                    "disabled": false
                }, {
                    "tag": "disabled",
                    "busy": false,
                    "disabled": true
                }];
        }

        function test_blockedStates(data) {
            const button = createTemporaryObject(buttonComponent, top, {
                "busy": data.busy,
                "disabled": data.disabled
            });
            pressSpy.clear();
            pressSpy.target = button;
            mouseClick(button);
            button.forceActiveFocus();
            keyClick(Qt.Key_Return);
            compare(pressSpy.count, 0);
            compare(button.opacity, 0.45);
            const spinner = findChild(button, "buttonSpinner");
            compare(spinner.visible, data.busy);
        }

        function test_sizes_data() {
            return [{
                    "tag": "sm",
                    "height": 36
                }, {
                    "tag": "md",
                    "height": 44
                }, {
                    "tag": "lg",
                    "height": 54
                }];
        }

        function test_sizes(data) {
            const button = createTemporaryObject(buttonComponent, top, {
                "size": data.tag
            });
            compare(button.height, data.height);
        }

        function test_inlineButtonKeepsContentWidth() {
            const button = createTemporaryObject(inlineButtonComponent, top);
            // The label plus 14 points of side padding on each side, nothing more.
            verify(button.width > 28);
            verify(button.width < 100);
            compare(button.width, button.implicitWidth);
        }

        function test_pressShrinksAndReturns() {
            const button = createTemporaryObject(iconButtonComponent, top);
            mousePress(button);
            tryVerify(() => button.transform[0].xScale < 0.95, 1000);
            mouseRelease(button);
            tryCompare(button.transform[0], "xScale", 1, 1000);
        }

        function test_reducedMotionShrinksAtOnce() {
            ReducedMotionController.reducedMotion = true;
            const button = createTemporaryObject(iconButtonComponent, top);
            mousePress(button);
            compare(button.transform[0].xScale, 0.9);
            mouseRelease(button);
        }

        function test_iconButtonDisabled() {
            const button = createTemporaryObject(iconButtonComponent, top, {
                "disabled": true
            });
            pressSpy.clear();
            pressSpy.target = button;
            mouseClick(button);
            compare(pressSpy.count, 0);
            compare(button.opacity, 0.4);
        }

        function test_unknownIconTakesNoSpace() {
            const icon = createTemporaryObject(iconComponent, top, {
                "name": "no-such-icon"
            });
            compare(icon.implicitWidth, 0);
            compare(icon.implicitHeight, 0);
            verify(!icon.visible);
            icon.name = "bell";
            compare(icon.implicitWidth, 22);
            verify(icon.visible);
        }
    }
}
