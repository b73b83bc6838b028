/*
 * Builds the grant list the program ships with, as a set of strings of the form
 * plugin:<plugin>|<command>, so checking a command is one hash lookup. The helper expands each
 * plugin's command list into those strings, and standard() calls it once per plugin before moving
 * the finished set into a PermissionSet. A command is only reachable when its string here matches,
 * character for character, the name a service passes to ShellBridge::registerCommand.
 */
#include "PermissionSet.h"

#include <initializer_list>

namespace kelo::shell {

namespace {

// Adds one entry per command. A name listed twice stays a single entry, because the target is a
// set.
void grant(QSet<QString> &set, const char *plugin, std::initializer_list<const char *> commands)
{
    for (const char *command : commands) {
        // Example: plugin "app" with command "version" gives plugin:app|version, the same key
        // ShellServices registers for that command.
        set.insert(QStringLiteral("plugin:%1|%2").arg(QLatin1String(plugin), QLatin1String(command)));
    }
}

} // namespace

PermissionSet::PermissionSet(QSet<QString> granted)
    : m_granted(std::move(granted))
{
}

PermissionSet PermissionSet::standard()
{
    // Only names listed here are granted. A handler registered under any other name exists, but
    // invoke refuses it before the handler is looked up.
    QSet<QString> s;
    grant(s, "app",
        {"version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
            "supports_multiple_windows"});
    grant(s, "event", {"listen", "unlisten", "emit", "emit_to"});
    grant(s, "image", {"new", "from_bytes", "from_path", "rgba", "size"});
    grant(s, "menu",
        {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
            "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
            "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"});
    grant(s, "path",
        {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"});
    grant(s, "resources", {"close"});
    grant(s, "tray",
        {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
            "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"});
    grant(s, "webview", {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"});
    grant(s, "window",
        {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
            "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
            "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
            "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
            "is_always_on_top", "activity_name", "scene_identifier", "internal_toggle_maximize", "set_badge_count"});
    grant(s, "notification",
        {"notify", "show", "batch", "cancel", "is_permission_granted", "request_permission", "check_permissions",
            "permission_state", "register_action_types", "register_listener", "get_pending", "get_active",
            "remove_active", "create_channel", "delete_channel", "list_channels"});
    grant(s, "opener", {"open_url", "reveal_item_in_dir"});
    grant(s, "process", {"restart"});
    grant(s, "updater", {"check", "download", "install", "download_and_install"});
    // The set is moved into the constructor, which moves it again into the member.
    return PermissionSet(std::move(s));
}

} // namespace kelo::shell
