import QtQuick
import QtTest
import Kelo.Ui
import Kelo.I18n
import Kelo.ChatMessages

// Every bubble kind instantiated offscreen, with the layout rules that matter to the chat screen.
Item {
    id: top

    width: 400
    height: 700

    Component {
        id: bubbleComponent

        MessageBubble {
            width: 400
        }
    }
    Component {
        id: cardComponent

        CardMessage {
            width: 400
        }
    }
    Component {
        id: spyComponent

        SignalSpy {}
    }

    TestCase {
        name: "Bubbles"
        when: windowShown

        function init() {
            ReducedMotionController.reducedMotion = false;
        }

        function makeBubble(props) {
            const bubble = createTemporaryObject(bubbleComponent, top, props);
            verify(bubble !== null);
            return bubble;
        }

        function test_text_bubble_sides_data() {
            return [{
                    "tag": "mine",
                    "role": "me",
                    "nameShown": false,
                    "avatarX": 400 - 12 - 30
                }, {
                    "tag": "theirs",
                    "role": "them",
                    "nameShown": true,
                    "avatarX": 12
                }, {
                    "tag": "agent",
                    "role": "ai",
                    "nameShown": true,
                    "avatarX": 12
                }];
        }
        function test_text_bubble_sides(data) {
            const bubble = makeBubble({
                                          "role": data.role,
                                          "name": "Amy",
                                          "text": "hello there"
                                      });
            const body = findChild(bubble, "bubbleBody");
            const avatar = findChild(bubble, "bubbleAvatar");
            tryVerify(() => body.width > 26);
            compare(avatar.x, data.avatarX);
            compare(findChild(bubble, "bubbleSenderName").visible, data.nameShown);
            compare(findChild(bubble, "bubbleAiTag").visible, data.role === "ai");
            // A text bubble builds neither a voice nor a picture body.
            compare(findChild(bubble, "bubbleVoice"), null);
            compare(findChild(bubble, "bubbleImage"), null);
            const left = body.mapToItem(bubble, 0, 0).x;
            if (data.role === "me")
                compare(left + body.width, 400 - 12 - 30 - 8); // right-aligned before my avatar
            else
                compare(left, 12 + 30 + 8);
        }

        function test_long_text_keeps_to_the_column() {
            const bubble = makeBubble({
                                          "role": "them",
                                          "text": "word ".repeat(200)
                                      });
            const body = findChild(bubble, "bubbleBody");
            tryVerify(() => body.height > 100);
            verify(body.width <= Math.floor((400 - 24) * 0.78));
        }

        function test_mentions_escape_and_highlight() {
            const bubble = makeBubble({
                                          "role": "them",
                                          "text": "<b>hi</b> @Amy Lee",
                                          "mentionLabels": ["Amy", "Amy Lee"]
                                      });
            const text = findChild(bubble, "mentionText");
            verify(text !== null);
            compare(text.textFormat, Text.StyledText);
            verify(text.text.indexOf("&lt;b&gt;hi&lt;/b&gt;") === 0, text.text);
            verify(text.text.indexOf("@Amy Lee</font></b>") > 0, text.text);
            // Without mentions the text is drawn as plain text.
            const plain = makeBubble({
                                         "role": "them",
                                         "text": "<b>x</b>"
                                     });
            compare(findChild(plain, "mentionText").textFormat, Text.PlainText);
        }

        function test_agent_markdown_blocks() {
            const bubble = makeBubble({
                                          "role": "ai",
                                          "name": "Rova",
                                          "text": "## Plan\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n```\nconst x = 1;\n```\n\n[docs](https://example.com)"
                                      });
            tryVerify(() => findChild(bubble, "markdownTable") !== null);
            verify(findChild(bubble, "markdownCode") !== null);
            verify(findChild(bubble, "markdownHeading") !== null);
            const table = findChild(bubble, "markdownTable");
            tryVerify(() => table.columnWidths.length === 2);
            verify(table.columnWidths[0] >= 84);
        }

        function test_wide_code_scrolls_sideways() {
            const bubble = makeBubble({
                                          "role": "ai",
                                          "text": "```\n" + "x".repeat(300) + "\n```"
                                      });
            tryVerify(() => findChild(bubble, "markdownCodeScroller") !== null);
            const scroller = findChild(bubble, "markdownCodeScroller");
            const body = findChild(bubble, "bubbleBody");
            tryVerify(() => scroller.contentWidth > scroller.width);
            verify(body.width <= Math.floor((400 - 24) * 0.78));
        }

        function test_image_bubble_size_data() {
            return [{
                    "tag": "100 x 100",
                    "image": {
                        "url": "https://127.0.0.1:1/a.jpg",
                        "width": 100,
                        "height": 100
                    },
                    "w": 200,
                    "h": 200
                }, {
                    "tag": "no size",
                    "image": {
                        "url": "https://127.0.0.1:1/a.jpg"
                    },
                    "w": 160,
                    "h": 160
                }, {
                    "tag": "tall",
                    "image": {
                        "url": "https://127.0.0.1:1/a.jpg",
                        "width": 1000,
                        "height": 2000
                    },
                    "w": 140,
                    "h": 280
                }];
        }
        function test_image_bubble_size(data) {
            const bubble = makeBubble({
                                          "role": "them",
                                          "image": data.image
                                      });
            const body = findChild(bubble, "bubbleBody");
            compare(body.width, data.w);
            compare(body.height, data.h);
            verify(findChild(bubble, "bubbleImage").visible);
            compare(findChild(bubble, "bubbleVoice"), null);
        }

        function test_image_local_file_wins_and_press() {
            const bubble = makeBubble({
                                          "role": "me",
                                          "uploading": true,
                                          "image": {
                                              "url": "https://127.0.0.1:1/a.jpg",
                                              "localUri": "qrc:/kelo/assets/mascots/mascot-pink.svg",
                                              "width": 50,
                                              "height": 50
                                          }
                                      });
            const picture = findChild(bubble, "imageBubblePicture");
            compare("" + picture.source, "qrc:/kelo/assets/mascots/mascot-pink.svg");
            verify(findChild(bubble, "imageUploadVeil").visible);
            const spy = createTemporaryObject(spyComponent, top, {
                                                  "target": bubble,
                                                  "signalName": "pressImage"
                                              });
            mouseClick(findChild(bubble, "bubbleBody"));
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0].width, 50);
        }

        function test_voice_bubble() {
            const bubble = makeBubble({
                                          "role": "me",
                                          "messageKey": "m1",
                                          "voice": {
                                              "url": "https://127.0.0.1:1/v.m4a",
                                              "durationMs": 30000
                                          }
                                      });
            const body = findChild(bubble, "bubbleBody");
            compare(body.width, 153);
            compare(findChild(bubble, "voiceDuration").text, "0:30");
            verify(findChild(bubble, "bubbleVoice").visible);
            // A voice bubble builds no picture body.
            compare(findChild(bubble, "bubbleImage"), null);
        }

        function test_quote_under_bubble_data() {
            return [{
                    "tag": "recalled",
                    "quote": {
                        "messageId": "q",
                        "quoteState": "RECALLED",
                        "senderDisplayName": "Amy",
                        "contentPreview": "secret"
                    },
                    "contains": I18n.t("chat.quoteRecalled"),
                    "absent": "secret"
                }, {
                    "tag": "image without state",
                    "quote": {
                        "messageId": "q",
                        "messageType": "IMAGE",
                        "contentPreview": ""
                    },
                    "contains": I18n.t("chat.quotePreviewImage"),
                    "absent": ": "
                }, {
                    "tag": "name is escaped",
                    "quote": {
                        "messageId": "q",
                        "quoteState": "AVAILABLE",
                        "senderDisplayName": "<i>Bo</i>",
                        "contentPreview": "a & b"
                    },
                    "contains": "&lt;i&gt;Bo&lt;/i&gt;</b></font>: a &amp; b",
                    "absent": "<i>"
                }];
        }
        function test_quote_under_bubble(data) {
            const bubble = makeBubble({
                                          "role": "them",
                                          "text": "reply",
                                          "quotedMessage": data.quote
                                      });
            const block = findChild(bubble, "quotedMessageBlock");
            verify(block.visible);
            const text = findChild(bubble, "quotedMessageText").text;
            verify(text.indexOf(data.contains) >= 0, text);
            verify(text.indexOf(data.absent) < 0, text);
        }

        function test_failed_line_retries() {
            const bubble = makeBubble({
                                          "role": "me",
                                          "text": "lost",
                                          "failed": true,
                                          "canRetry": true
                                      });
            const spy = createTemporaryObject(spyComponent, top, {
                                                  "target": bubble,
                                                  "signalName": "retry"
                                              });
            const line = findChild(bubble, "bubbleFailedLine");
            verify(line.visible);
            verify(line.text.indexOf(I18n.t("common.retry")) > 0, line.text);
            mouseClick(line);
            compare(spy.count, 1);
        }

        function test_long_press_reports_the_bubble() {
            const bubble = makeBubble({
                                          "role": "them",
                                          "text": "hold me"
                                      });
            const spy = createTemporaryObject(spyComponent, top, {
                                                  "target": bubble,
                                                  "signalName": "longPress"
                                              });
            const body = findChild(bubble, "bubbleBody");
            mousePress(body);
            wait(700);
            mouseRelease(body);
            compare(spy.count, 1);
            const anchor = spy.signalArguments[0][0];
            const origin = body.mapToItem(null, 0, 0);
            compare(anchor.x, origin.x);
            compare(anchor.width, body.width);
            compare(anchor.height, body.height);
        }

        function test_card() {
            const card = createTemporaryObject(cardComponent, top, {
                                                   "messageId": "m9",
                                                   "name": "Rova",
                                                   "conversationId": "c1",
                                                   "card": {
                                                       "data": {
                                                           "description": "Welcome aboard",
                                                           "items": [{
                                                                   "id": "go",
                                                                   "title": "Say hi",
                                                                   "action": {
                                                                       "type": "say",
                                                                       "payload": {
                                                                           "text": "hi"
                                                                       }
                                                                   }
                                                               }, {
                                                                   "id": "bad",
                                                                   "title": "Elsewhere",
                                                                   "action": {
                                                                       "type": "dance",
                                                                       "payload": {}
                                                                   }
                                                               }],
                                                           "ticket": {
                                                               "code": {
                                                                   "value": "AB12"
                                                               }
                                                           }
                                                       }
                                                   }
                                               });
            verify(card !== null);
            compare(findChild(card, "ticketMemberLine").visible, false);
            compare(findChild(card, "ticketFooterHint").text, "MORE STOPS SOON");
            verify(findChild(card, "ticketCodeUsed").text === I18n.t("chat.card.codeVoided"));
            // voided absent: struck through and "used"
            verify(findChild(card, "ticketCodeValue").font.strikeout);
            verify(findChild(card, "ticketCodeUsed").visible);

            const spy = createTemporaryObject(spyComponent, top, {
                                                  "target": card,
                                                  "signalName": "action"
                                              });
            const ticket = findChild(card, "firstMeetTicketCard");
            const entries = [];
            for (let i = 0; i < ticket.children.length; ++i) {
                const column = ticket.children[i];
                for (let j = 0; j < column.children.length; ++j)
                    if (column.children[j].objectName === "ticketItem")
                        entries.push(column.children[j]);
            }
            compare(entries.length, 2);
            compare(entries[0].opacity, 1);
            compare(entries[1].opacity, 0.45);
            mouseClick(entries[1]);
            compare(spy.count, 0);
            mouseClick(entries[0]);
            compare(spy.count, 1);
            compare(spy.signalArguments[0][0].target, "hi");
            compare(spy.signalArguments[0][1].id, "go");
        }

        function test_card_members_and_plain_code() {
            const card = createTemporaryObject(cardComponent, top, {
                                                   "messageId": "m10",
                                                   "name": "Rova",
                                                   "card": {
                                                       "instanceId": "ci",
                                                       "members": [{
                                                               "name": " amy "
                                                           }, {
                                                               "name": "Bo"
                                                           }, {
                                                               "name": "Cy"
                                                           }],
                                                       "data": {
                                                           "footerHint": "  Next: the lighthouse ",
                                                           "ticket": {
                                                               "foundedAt": "2024-03-05",
                                                               "code": {
                                                                   "value": "ZZ99",
                                                                   "voided": false
                                                               }
                                                           }
                                                       }
                                                   }
                                               });
            verify(findChild(card, "ticketMemberLine").visible);
            compare(findChild(card, "ticketMemberNames").text, "amy × Bo");
            verify(findChild(card, "ticketFoundedAt").text.indexOf("2024.03.05") > 0);
            compare(findChild(card, "ticketFooterHint").text, "Next: the lighthouse");
            verify(!findChild(card, "ticketCodeValue").font.strikeout);
            verify(!findChild(card, "ticketCodeUsed").visible);
        }

        function test_stamp_jumps_to_its_end_under_reduced_motion() {
            ReducedMotionController.reducedMotion = true;
            const card = createTemporaryObject(cardComponent, top, {
                                                   "messageId": "m11",
                                                   "card": {
                                                       "data": {}
                                                   }
                                               });
            const chip = findChild(card, "ticketStatusChip");
            compare(chip.opacity, 1);
            compare(chip.scale, 1);
        }

        function test_stamp_animates_in() {
            const card = createTemporaryObject(cardComponent, top, {
                                                   "messageId": "m12",
                                                   "card": {
                                                       "data": {}
                                                   }
                                               });
            const chip = findChild(card, "ticketStatusChip");
            compare(chip.opacity, 0);
            tryCompare(chip, "opacity", 1, 2000);
            tryCompare(chip, "scale", 1, 2000);
        }
    }
}
