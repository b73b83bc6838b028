pragma ComponentBehavior: Bound
import QtQuick

// One vertical gradient of the design: colours top to bottom at their stop positions.
QtObject {
    property list<color> colors
    property list<real> stops
}
