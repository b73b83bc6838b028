import QtQuick
import Kelo.I18n

// How a costume part is named to the person: its slot's name and its number ("⊘" cells are "none").
QtObject {
    function partLabel(id: string): string {
        return id === "" ? I18n.t("costume.none") : I18n.t("costume.slot." + slotOf(id)) + " " + id.substring(1);
    }

    function slotOf(id: string): string {
        const prefixes = {
            "c": "body",
            "w": "expression",
            "e": "glasses",
            "k": "mustache",
            "h": "hat",
            "a": "necklace",
            "t": "held",
            "p": "pet"
        };
        return prefixes[id.charAt(0)] ?? "";
    }
}
