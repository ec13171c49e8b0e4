#!/usr/bin/python3
"""A stand-in desktop notification server for tests, on the session bus.

Usage: notifier_fake_server.py -- COMMAND [ARGS...]
Owns org.freedesktop.Notifications, runs COMMAND, and exits with its status. Through the extra
interface org.zem.FakeNotifications a test reads back the last Notify call
(Last -> (summary, body, actions); LastDetails -> (id, app name, icon, hints)) and clicks a notification
(Invoke(id, action, token) emits ActivationToken with a non-empty token, ActionInvoked, then
NotificationClosed; it fails for an unknown id or an action that notification does not offer).
"""
import subprocess
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="ActivationToken"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
  <interface name="org.zem.FakeNotifications">
    <method name="Last">
      <arg direction="out" type="s"/><arg direction="out" type="s"/><arg direction="out" type="as"/>
    </method>
    <method name="LastDetails">
      <arg direction="out" type="u"/><arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="a{sv}"/>
    </method>
    <method name="Invoke">
      <arg direction="in" type="u"/><arg direction="in" type="s"/><arg direction="in" type="s"/>
    </method>
  </interface>
</node>
"""

PATH = "/org/freedesktop/Notifications"
state = {"next": 1, "last": ("", "", []), "details": (0, "", "", {}), "open": {}}


def emit(conn, name, args):
    conn.emit_signal(None, PATH, "org.freedesktop.Notifications", name, args)


def invoke(conn, nid, action, token, invocation):
    if action not in state["open"].get(nid, []):
        invocation.return_dbus_error("org.zem.FakeNotifications.Error.NoSuchAction",
                                     "notification %d offers no action %r" % (nid, action))
        return
    del state["open"][nid]
    invocation.return_value(None)
    # As desktop servers do: the token first, for the client to use while it handles the action.
    if token:
        emit(conn, "ActivationToken", GLib.Variant("(us)", (nid, token)))
    emit(conn, "ActionInvoked", GLib.Variant("(us)", (nid, action)))
    emit(conn, "NotificationClosed", GLib.Variant("(uu)", (nid, 2)))


def on_call(conn, sender, path, iface, method, params, invocation):
    if method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("zem-fake", "zem", "1", "1.2")))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "Notify":
        app, _replaces, icon, summary, body, actions, _hints, _timeout = params.unpack()
        nid = state["next"]
        state["next"] += 1
        state["last"] = (summary, body, actions)
        # Kept as sent, so the hints' own types reach the reader.
        state["details"] = (nid, app, icon, params.get_child_value(6))
        state["open"][nid] = actions[::2]
        invocation.return_value(GLib.Variant("(u)", (nid,)))
    elif method == "CloseNotification":
        (nid,) = params.unpack()
        state["open"].pop(nid, None)
        invocation.return_value(None)
        emit(conn, "NotificationClosed", GLib.Variant("(uu)", (nid, 3)))
    elif method == "Last":
        invocation.return_value(GLib.Variant("(ssas)", state["last"]))
    elif method == "LastDetails":
        nid, app, icon, hints = state["details"]
        if not isinstance(hints, GLib.Variant):
            hints = GLib.Variant("a{sv}", {})
        invocation.return_value(GLib.Variant.new_tuple(GLib.Variant("u", nid), GLib.Variant("s", app),
                                                       GLib.Variant("s", icon), hints))
    elif method == "Invoke":
        nid, action, token = params.unpack()
        invoke(conn, nid, action, token, invocation)


def main():
    command = sys.argv[sys.argv.index("--") + 1:]
    loop = GLib.MainLoop()
    conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    for iface in node.interfaces:
        conn.register_object(PATH, iface, on_call, None, None)
    result = {"code": 1}

    def run_command(*_):
        proc = subprocess.Popen(command)

        def poll():
            if proc.poll() is None:
                return True
            result["code"] = proc.returncode
            loop.quit()
            return False

        GLib.timeout_add(20, poll)

    Gio.bus_own_name_on_connection(conn, "org.freedesktop.Notifications", Gio.BusNameOwnerFlags.NONE,
                                   run_command, lambda *_: loop.quit())
    loop.run()
    sys.exit(result["code"])


if __name__ == "__main__":
    main()
