import QtQuick
import Kelo.Ui
import Kelo.ChatMessages

// Every bubble kind on the chat background, page by page. The pages are loaded by a Loader, which
// Qt 6.4 cannot do for bound components, so they read the window by id (unqualified for the linter).
// qmllint disable unqualified
Window {
    id: root

    readonly property list<string> pages: ["text", "markdown", "media", "card"]
    property string page: "text"

    width: 420
    height: 900
    visible: true
    color: Theme.color.bgApp

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 24

        Column {
            id: column

            y: 12
            width: root.width
            spacing: 14

            Loader {
                width: parent.width
                sourceComponent: root.page === "text" ? textPage : root.page === "markdown" ? markdownPage
                                                                                        : root.page === "media" ? mediaPage : cardPage
            }
        }
    }

    Component {
        id: textPage

        Column {
            spacing: 14

            MessageBubble {
                width: root.width
                role: "them"
                name: "Amy"
                text: "Hi @Bo Lee, are we still on for the beach? <b>not bold</b> & more"
                mentionLabels: ["Bo", "Bo Lee", "Rova"]
            }
            MessageBubble {
                width: root.width
                role: "me"
                name: "Bo Lee"
                text: "Yes! @Amy bring snacks 🦐"
                mentionLabels: ["Amy", "Rova"]
            }
            MessageBubble {
                width: root.width
                role: "me"
                text: "A short one"
                selected: true
            }
            MessageBubble {
                width: root.width
                role: "them"
                name: "Amy"
                text: "Selected while the menu is open"
                selected: true
            }
            MessageBubble {
                width: root.width
                role: "me"
                text: "This one did not go through"
                failed: true
                canRetry: true
            }
            MessageBubble {
                width: root.width
                role: "them"
                name: "Amy"
                text: "Replying to a recalled one"
                quotedMessage: ({
                                    "messageId": "q1",
                                    "quoteState": "RECALLED",
                                    "senderDisplayName": "Bo Lee"
                                })
            }
            MessageBubble {
                width: root.width
                role: "me"
                text: "And quoting a long text"
                quotedMessage: ({
                                    "messageId": "q2",
                                    "quoteState": "AVAILABLE",
                                    "senderDisplayName": "Rova",
                                    "contentPreview": "Remember to water the plants on Tuesday and feed the octopus a shrimp on Wednesday, then sleep."
                                })
            }
        }
    }

    Component {
        id: markdownPage

        Column {
            spacing: 14

            MessageBubble {
                width: root.width
                role: "ai"
                name: "Rova"
                mentionLabels: ["Amy"]
                text: "## Snack plan\n\nHey @Amy, here's the \"plan\" -- short...\n\n| Day | Snack | Shells |\n|:--|:--:|--:|\n| Mon | shrimp | 3 |\n| Tue | crab & fish | 10 |\n\n1. Buy **shrimp**\n2. Feed *Rova*\n   - twice\n\n> Octopi love ~~salad~~ fish.\n\nRun `feed --now` or:\n\n```\nfor (const snack of basket) feed(snack); // a very long line that scrolls sideways\n```\n\n---\n\nMore at [the guide](https://example.com/guide). ![pic](https://example.com/x.png)"
            }
            MessageBubble {
                width: root.width
                role: "me"
                text: "Thanks! <i>raw</i> stays text"
            }
        }
    }

    Component {
        id: mediaPage

        Column {
            spacing: 14

            MessageBubble {
                width: root.width
                role: "them"
                name: "Amy"
                image: ({
                            "url": "https://127.0.0.1:1/none.jpg",
                            "localUri": "qrc:/kelo/assets/mascots/mascot-brown.svg",
                            "width": 1000,
                            "height": 2000
                        })
            }
            MessageBubble {
                width: root.width
                role: "me"
                uploading: true
                image: ({
                            "url": "",
                            "localUri": "qrc:/kelo/assets/mascots/mascot-pink.svg",
                            "width": 4000,
                            "height": 100
                        })
            }
            MessageBubble {
                width: root.width
                role: "them"
                name: "Amy"
                image: ({
                            "url": "https://127.0.0.1:1/loading.jpg"
                        })
            }
            MessageBubble {
                width: root.width
                role: "me"
                messageKey: "v1"
                voice: ({
                            "url": "https://127.0.0.1:1/v.m4a",
                            "durationMs": 30000
                        })
            }
            MessageBubble {
                width: root.width
                role: "them"
                name: "Amy"
                messageKey: "v2"
                voice: ({
                            "url": "https://127.0.0.1:1/v.m4a",
                            "durationMs": 2100
                        })
            }
            MessageBubble {
                width: root.width
                role: "me"
                messageKey: "v3"
                uploading: true
                voice: ({
                            "url": "file:///tmp/rec.m4a",
                            "durationMs": 90000
                        })
            }
        }
    }

    Component {
        id: cardPage

        Column {
            spacing: 14

            CardMessage {
                width: root.width
                messageId: "m1"
                name: "Rova"
                conversationId: "c1"
                card: ({
                           "instanceId": "card-1",
                           "members": [{
                                   "name": "Amy"
                               }, {
                                   "name": "Bo"
                               }],
                           "data": {
                               "description": "Welcome aboard, you two! Here's what you can do first.",
                               "items": [{
                                       "id": "photo",
                                       "title": "See our island",
                                       "subtitle": "A picture from Rova",
                                       "action": {
                                           "type": "showImage",
                                           "payload": {
                                               "imageUrl": "https://example.com/island.png"
                                           }
                                       }
                                   }, {
                                       "id": "say",
                                       "title": "Say hi to Rova",
                                       "action": {
                                           "type": "say",
                                           "payload": {
                                               "text": "hi"
                                           }
                                       }
                                   }, {
                                       "id": "nope",
                                       "title": "Somewhere else",
                                       "action": {
                                           "type": "newPage",
                                           "payload": {
                                               "link": "https://example.com"
                                           }
                                       }
                                   }],
                               "ticket": {
                                   "foundedAt": "2024-03-05",
                                   "code": {
                                       "value": "AB12"
                                   }
                               }
                           }
                       })
            }
            CardMessage {
                width: root.width
                messageId: "m2"
                name: "Rova"
                selected: true
                card: ({
                           "data": {
                               "footerHint": "See you on the island",
                               "ticket": {
                                   "statusText": "Boarding",
                                   "code": {
                                       "value": "ZZ99",
                                       "voided": false
                                   }
                               }
                           }
                       })
                quotedMessage: ({
                                    "messageId": "q",
                                    "messageType": "IMAGE",
                                    "senderDisplayName": "Amy"
                                })
            }
        }
    }
}
