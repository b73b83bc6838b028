import QtQuick
import QtTest
import Kelo.Ui

Item {
    id: top

    width: 420
    height: 400

    Component {
        id: avatarComponent

        Avatar {}
    }
    Component {
        id: progressComponent

        ProgressBar {
            width: 300
            total: 4
        }
    }
    Component {
        id: fadeComponent

        FadeUp {
            Rectangle {
                width: 10
                height: 10
            }
        }
    }

    Component {
        id: bubblesComponent

        IslandBubbles {}
    }

    // A text without a family: the face every label of the kit should share unless it asks for
    // the pixel one.
    Text {
        id: plainText

        text: "0"
    }

    TestCase {
        name: "Display"
        when: windowShown

        function init() {
            ReducedMotionController.reducedMotion = false;
        }

        function test_avatar_data() {
            return [{
                    "tag": "spaces then amy, size 20",
                    "name": "  amy",
                    "size": 20,
                    "initial": "A",
                    "dot": 8
                }, {
                    "tag": "empty name, size 40",
                    "name": "",
                    "size": 40,
                    "initial": "?",
                    "dot": 11
                }];
        }

        function test_avatar(data) {
            const avatar = createTemporaryObject(avatarComponent, top, {
                "name": data.name,
                "size": data.size,
                "online": true,
                "shape": "circle"
            });
            const initial = findChild(avatar, "avatarInitial");
            compare(initial.text, data.initial);
            compare(initial.font.pixelSize, Math.round(0.42 * data.size));
            const dot = findChild(avatar, "avatarOnlineDot");
            verify(dot.visible);
            compare(dot.width, data.dot);
            // One point outside the box at the lower right.
            compare(dot.x + dot.width, data.size + 1);
            compare(dot.y + dot.height, data.size + 1);
        }

        function test_avatarPictureReplacesInitial() {
            const avatar = createTemporaryObject(avatarComponent, top, {
                "name": "amy",
                "source": "qrc:/no/such/picture.png"
            });
            // A picture that cannot be read falls back to the initial.
            tryVerify(() => findChild(avatar, "avatarInitial").visible);
            verify(!findChild(avatar, "avatarPicture").visible);
        }

        function test_progressGrowsOnlyTheNewSegment() {
            const bar = createTemporaryObject(progressComponent, top, {
                "count": 1
            });
            bar.count = 2;
            const segments = findChildrenNamed(bar, "progressFill");
            compare(segments.length, 4);
            verify(segments[0].visible && segments[1].visible);
            verify(!segments[2].visible);
            compare(segments[0].transform[0].xScale, 1);
            verify(segments[1].transform[0].xScale < 1);
            tryCompare(segments[1].transform[0], "xScale", 1, 2000);
            // Shrinking empties at once.
            bar.count = 0;
            verify(!segments[0].visible && !segments[1].visible);
        }

        function test_progressUnderReducedMotionIsFullAtOnce() {
            ReducedMotionController.reducedMotion = true;
            const bar = createTemporaryObject(progressComponent, top, {
                "count": 1
            });
            bar.count = 2;
            const segments = findChildrenNamed(bar, "progressFill");
            compare(segments[1].transform[0].xScale, 1);
        }

        function test_fadeUp() {
            const fade = createTemporaryObject(fadeComponent, top);
            const body = fade.children[0];
            verify(body.opacity < 1);
            tryCompare(body, "opacity", 1, 2000);
            // Both values run on the same clock but land on separate frames under load.
            tryCompare(body, "y", 0, 500);

            ReducedMotionController.reducedMotion = true;
            const still = createTemporaryObject(fadeComponent, top);
            compare(still.children[0].opacity, 1);
            compare(still.children[0].y, 0);
        }

        // Under reduced motion each bubble holds its static progress: at size 256 (k = 2), bubble 1
        // (p 0.45) and bubble 6 (p 0.8) sit where the curves put them.
        function test_bubblesHoldStill_data() {
            return [{
                    "tag": "bubble 1 at 0.45",
                    "index": 0,
                    // 1 + (0.55 - 1) * (0.45 - 0.13) / 0.67
                    "opacity": 1 - 0.45 * 0.32 / 0.67,
                    // -46 * 0.45 / 0.5 points across, 6 - (6 + 92) * 0.45 down, times k
                    "dx": -46 * 0.9 * 2,
                    "dy": (6 - 98 * 0.45) * 2,
                    "scale": 0.5 + 0.5 * 0.9
                }, {
                    "tag": "bubble 6 at 0.8",
                    "index": 5,
                    "opacity": 0.55,
                    "dx": (18 + (26 - 18) * 0.6) * 2,
                    "dy": (6 - 112 * 0.8) * 2,
                    "scale": 1 + (0.92 - 1) * 0.6
                }];
        }

        function test_bubblesHoldStill(data) {
            ReducedMotionController.reducedMotion = true;
            const bubbles = createTemporaryObject(bubblesComponent, top, {
                "size": 256
            });
            const bubble = findChild(bubbles, "bubble" + data.index);
            fuzzyCompare(bubble.opacity, data.opacity, 1e-6);
            fuzzyCompare(bubble.x - (256 - bubble.width) / 2, data.dx, 1e-6);
            fuzzyCompare(bubble.y - (256 - 44 - bubble.height / 2), data.dy, 1e-6);
            fuzzyCompare(bubble.scale, data.scale, 1e-6);
            const floor = findChild(bubbles, "islandFloor");
            fuzzyCompare(floor.opacity, 0.8, 1e-6);
            fuzzyCompare(floor.scale, 1.01, 1e-6);
            wait(100);
            fuzzyCompare(bubble.opacity, data.opacity, 1e-6);
        }

        function test_bubblesMove() {
            const bubbles = createTemporaryObject(bubblesComponent, top);
            const first = findChild(bubbles, "bubble0");
            const start = first.y;
            tryVerify(() => first.y < start - 5, 3000);
            verify(!bubbles.enabled);
        }

        function test_typeface_data() {
            return [{
                    "tag": "otp cell",
                    "qml": "CellsInput { width: 300; variant: \"otp\"; value: \"12\" }",
                    "name": "cellText",
                    "pixel": false
                }, {
                    "tag": "code cell",
                    "qml": "CellsInput { width: 300; variant: \"code\"; value: \"AB\" }",
                    "name": "cellText",
                    "pixel": true
                }, {
                    "tag": "button",
                    "qml": "Button { width: 300; label: \"Save\" }",
                    "name": "buttonLabel",
                    "pixel": false
                }, {
                    "tag": "pixel button",
                    "qml": "Button { width: 300; label: \"Save\"; variant: \"pixel\" }",
                    "name": "buttonLabel",
                    "pixel": true
                }, {
                    "tag": "badge",
                    "qml": "Badge { label: \"New\" }",
                    "name": "badgeLabel",
                    "pixel": false
                }, {
                    "tag": "pixel badge",
                    "qml": "Badge { label: \"New\"; variant: \"pixel\" }",
                    "name": "badgeLabel",
                    "pixel": true
                }];
        }

        function test_typeface(data) {
            const item = createTemporaryQmlObject("import Kelo.Ui\n" + data.qml, top);
            const texts = findChildrenNamed(item, data.name);
            // An empty text is never laid out, so only the ones showing a character say their face.
            const shown = texts.filter(text => text.text.length > 0);
            verify(shown.length > 0);
            for (const text of shown)
                compare(text.fontInfo.family, data.pixel ? "Silkscreen" : plainText.fontInfo.family);
        }

        function findChildrenNamed(item, name) {
            let found = [];
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i];
                if (child.objectName === name)
                    found.push(child);
                found = found.concat(findChildrenNamed(child, name));
            }
            return found;
        }
    }
}
