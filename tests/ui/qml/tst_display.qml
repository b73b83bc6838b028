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
            compare(body.y, 0);

            ReducedMotionController.reducedMotion = true;
            const still = createTemporaryObject(fadeComponent, top);
            compare(still.children[0].opacity, 1);
            compare(still.children[0].y, 0);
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
