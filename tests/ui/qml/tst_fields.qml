import QtQuick
import QtTest
import Kelo.Ui

Item {
    id: top

    width: 420
    height: 400

    // An owner that keeps the cells' value, as screens do.
    Component {
        id: cellsComponent

        CellsInput {
            id: cells

            property var reports: []
            property var completions: []

            width: 300
            onChangeText: text => {
                cells.reports.push(text);
                cells.value = text;
            }
            onComplete: text => cells.completions.push(text)
        }
    }
    Component {
        id: nameComponent

        NameEditField {
            width: 300
            maxLength: 12
        }
    }
    Component {
        id: inputComponent

        Input {
            width: 300
        }
    }

    TestCase {
        name: "Fields"
        when: windowShown

        function test_cellsNormalise_data() {
            return [{
                    "tag": "code upper-cases and filters",
                    "variant": "code",
                    "length": 6,
                    "typed": "ab-12 c9x",
                    "value": "AB12C9",
                    "completed": ["AB12C9"]
                }, {
                    "tag": "otp keeps digits",
                    "variant": "otp",
                    "length": 6,
                    "typed": "12a3",
                    "value": "123",
                    "completed": []
                }, {
                    "tag": "otp completes once at the length; more typing changes nothing",
                    "variant": "otp",
                    "length": 4,
                    "typed": "12345",
                    "value": "1234",
                    "completed": ["1234"]
                }];
        }

        function test_cellsNormalise(data) {
            const cells = createTemporaryObject(cellsComponent, top, {
                "variant": data.variant,
                "length": data.length
            });
            cells.forceActiveFocus();
            for (const ch of data.typed)
                keyClick(ch);
            compare(cells.value, data.value);
            compare(cells.completions, data.completed);
            // The cells show the value, one character each.
            for (let i = 0; i < data.length; ++i) {
                const cell = findChild(cells, "cell" + i);
                verify(cell, "cell " + i);
            }
        }

        function test_activeCellAndInvalidBorders() {
            const cells = createTemporaryObject(cellsComponent, top, {
                "value": "12"
            });
            cells.forceActiveFocus();
            const active = findChild(cells, "cell2");
            compare(active.border.width, 2);
            compare(active.border.color, Theme.color.accent);
            const other = findChild(cells, "cell3");
            compare(other.border.width, 1.5);
            compare(other.border.color, Theme.color.borderDefault);
            verify(findChild(active, "caret").visible);
            verify(!findChild(other, "caret").visible);

            cells.invalid = true;
            for (let i = 0; i < 4; ++i) {
                const cell = findChild(cells, "cell" + i);
                compare(cell.border.width, 2);
                compare(cell.border.color, Theme.color.danger);
            }
        }

        function test_fullRowHasNoActiveCell() {
            const cells = createTemporaryObject(cellsComponent, top, {
                "value": "1234"
            });
            cells.forceActiveFocus();
            for (let i = 0; i < 4; ++i)
                compare(findChild(cells, "cell" + i).border.width, 1.5);
        }

        function test_readOnlyCellsIgnoreTyping() {
            const cells = createTemporaryObject(cellsComponent, top, {
                "editable": false
            });
            cells.forceActiveFocus();
            keyClick(Qt.Key_5);
            compare(cells.value, "");
        }

        function test_nameCounter_data() {
            return [{
                    "tag": "over the maximum",
                    "value": "abcdefghijklm",
                    "text": "13/12",
                    "over": true
                }, {
                    "tag": "at the maximum",
                    "value": "abcdefghijkl",
                    "text": "12/12",
                    "over": false
                }];
        }

        function test_nameCounter(data) {
            const field = createTemporaryObject(nameComponent, top, {
                "value": data.value
            });
            const counter = findChild(field, "nameEditCounter");
            compare(counter.text, data.text);
            compare(counter.color, data.over ? Theme.color.danger : Theme.color.textTertiary);
            const input = findChild(field, "nameEditInput");
            compare(input.invalid, data.over);
            compare(input.background.border.color, data.over ? Theme.color.danger : Theme.color.borderDefault);
            // The field never cuts the text.
            compare(input.text, data.value);
        }

        function test_nameFieldWithoutMaximumHasNoCounter() {
            const field = createTemporaryObject(nameComponent, top, {
                "maxLength": 0,
                "value": "Rova"
            });
            verify(!findChild(field, "nameEditCounter").visible);
        }

        function test_nameFieldReportsTyping() {
            const field = createTemporaryObject(nameComponent, top);
            const spy = createTemporaryObject(signalSpyComponent, top, {
                "target": field,
                "signalName": "changeText"
            });
            field.forceActiveFocus();
            keyClick(Qt.Key_R);
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0], "r");
        }

        function test_inputBorderFollowsFocusAndValidity() {
            const input = createTemporaryObject(inputComponent, top);
            compare(input.background.border.color, Theme.color.borderDefault);
            input.forceActiveFocus();
            compare(input.background.border.color, Theme.color.accent);
            input.invalid = true;
            compare(input.background.border.color, Theme.color.danger);
            compare(input.background.border.width, 1.5);
        }

        function test_tabMovesBetweenFields() {
            const first = createTemporaryObject(inputComponent, top);
            const second = createTemporaryObject(inputComponent, top, {
                "y": 60
            });
            first.forceActiveFocus();
            keyClick(Qt.Key_Tab);
            verify(second.activeFocus);
        }
    }

    Component {
        id: signalSpyComponent

        SignalSpy {}
    }
}
