#!/usr/bin/python3
"""A stand-in notification area on the session bus, for the monitor's tests.

It plays a StatusNotifierItem host (the StatusNotifierWatcher, with a host
registered, as KDE Plasma and GNOME's AppIndicator extension offer it) and a
notification server, and writes what the monitor does there into a record
file, one line each:

    item <bus name> <object path>     an icon registered itself
    notify <id> <summary>|<body>      a notice; a newline of the body as "\\n"
    from <id> <app name>|<icon>|<actions>   who sent it: the icon's name, with
                                      "+pixels" when the image came along, and
                                      the action keys and labels, "," between

`ClickNotification(id)` on the object /StandIn (interface test.StandIn) makes
the server report a click on that notice.

Usage: tray_host_standin.py RECORD [no-tray | no-notifications]
With "no-tray" it plays a desktop without a notification area (GNOME's own),
with "no-notifications" one whose notification server is missing.
"""

import sys

from gi.repository import Gio, GLib

WATCHER_XML = """
<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>"""

NOTIFICATIONS_XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>"""

CONTROL_XML = """
<node>
  <interface name="test.StandIn">
    <method name="ClickNotification"><arg type="u" direction="in"/></method>
  </interface>
</node>"""


class StandInHost:
    def __init__(self, record_path):
        self.record_path = record_path
        self.items = []
        self.last_id = 0
        self.connection = None

    def record(self, line):
        with open(self.record_path, "a", encoding="utf-8") as record:
            record.write(line + "\n")

    def watcher_call(self, connection, sender, path, interface, method, args, invocation):
        if method == "RegisterStatusNotifierItem":
            service = args.unpack()[0]
            # An item names either its bus name or its object path.
            if service.startswith("/"):
                name, item_path = sender, service
            else:
                name, item_path = service, "/StatusNotifierItem"
            self.items.append(name)
            self.record("item %s %s" % (name, item_path))
            connection.emit_signal(None, path, interface, "StatusNotifierItemRegistered",
                                   GLib.Variant("(s)", (name,)))
        invocation.return_value(None)

    def watcher_property(self, connection, sender, path, interface, name):
        if name == "RegisteredStatusNotifierItems":
            return GLib.Variant("as", self.items)
        if name == "IsStatusNotifierHostRegistered":
            return GLib.Variant("b", True)
        return GLib.Variant("i", 0)

    def notifications_call(self, connection, sender, path, interface, method, args, invocation):
        if method == "Notify":
            values = args.unpack()
            self.last_id += 1
            body = values[4].replace("\n", "\\n")
            self.record("notify %d %s|%s" % (self.last_id, values[3], body))
            icon = values[2] + ("+pixels" if "image-data" in values[6] else "")
            self.record("from %d %s|%s|%s" % (self.last_id, values[0], icon, ",".join(values[5])))
            invocation.return_value(GLib.Variant("(u)", (self.last_id,)))
        elif method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("stand-in", "test", "1", "1.2")))
        else:
            invocation.return_value(None)

    def control_call(self, connection, sender, path, interface, method, args, invocation):
        notification = args.unpack()[0]
        connection.emit_signal(None, "/org/freedesktop/Notifications",
                               "org.freedesktop.Notifications", "ActionInvoked",
                               GLib.Variant("(us)", (notification, "default")))
        invocation.return_value(None)

    def on_bus(self, connection, name):
        self.connection = connection
        for xml, path, call, get in (
                (WATCHER_XML, "/StatusNotifierWatcher", self.watcher_call, self.watcher_property),
                (NOTIFICATIONS_XML, "/org/freedesktop/Notifications", self.notifications_call,
                 None),
                (CONTROL_XML, "/StandIn", self.control_call, None)):
            interface = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
            connection.register_object(path, interface, call, get, None)

    def on_name(self, connection, name):
        self.record("name " + name)


def main():
    host = StandInHost(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else ""
    names = [name for name, left_out in (("org.kde.StatusNotifierWatcher", "no-tray"),
                                         ("org.freedesktop.Notifications", "no-notifications"))
             if mode != left_out]
    loop = GLib.MainLoop()
    # The objects are served on the connection whatever names it owns: a
    # caller reaches them only through a name that is owned.
    for index, name in enumerate(names):
        Gio.bus_own_name(Gio.BusType.SESSION, name, Gio.BusNameOwnerFlags.NONE,
                         host.on_bus if index == 0 else None, host.on_name,
                         lambda *_: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
