import QtQuick
import Kelo.Frame
import Kelo.Shells
import Kelo.Gifts

// Gifts as an island's group chat carries them: the gift tile of the composer's attachment panel,
// the pieces the composer shows while the octopus is fed, and the gift sheet. The chat screen loads
// this item and hands its three slots to its composer; after a sent gift its controller (`chat`)
// expects the agent's answer. (Unbound components: the composer's loaders create them.)
Item {
    id: root

    property string spaceNo
    // The island agent's avatar value (a costume, a mascot name or a picture address).
    property string agentAvatar
    // The window's width, for the food's path before the field is measured.
    property real windowWidth
    // The chat's controller (its expectAgentAnswer()), or null.
    property var chat: null
    readonly property alias sheet: sheet

    // The attachment panel's gift tile, or null while the service offers no gifts.
    readonly property var composerGift: GiftStore.giftEnabled && GiftStore.catalogStatus === "ready" && root.spaceNo !== "" ? {
        "showBadge": GiftStore.showEntryBadge,
        "disabled": GiftStore.feeding,
        "onPress": () => root.openSheet()
    } : null
    // In place of the attachment toggle while the octopus eats and cheers.
    readonly property Component feedToggle: GiftStore.feedPhase === "eat" || GiftStore.feedPhase === "burst" ? mascot : null
    // Over the text field: the food on its way (it shows only while sliding).
    readonly property Component fieldOverlay: slide

    function openSheet() {
        if (GiftStore.feeding)
            return;
        GiftStore.markEntryOpened();
        sheet.visible = true;
    }

    Component.onCompleted: GiftStore.startFetchCatalog()

    // The components read this item's properties through its id from the composer's context.
    // qmllint disable unqualified
    Component {
        id: mascot

        Item {
            FeedMascotButton {
                anchors.centerIn: parent
                avatar: root.agentAvatar
            }
        }
    }

    Component {
        id: slide

        Item {
            id: field

            FeedFoodSlide {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                fieldWidth: field.width
                windowWidth: root.windowWidth
            }
        }
    }

    // qmllint enable unqualified

    GiftSheet {
        id: sheet

        spaceNo: root.spaceNo
        onClose: sheet.visible = false
        onSent: {
            sheet.visible = false;
            if (root.chat)
                root.chat.expectAgentAnswer();
        }
        onOpenMissions: {
            sheet.visible = false;
            Router.resetStackToList("/missions");
        }
    }
}
