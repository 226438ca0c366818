#!/usr/bin/python3
"""A stand-in for the desktop's file manager on the session bus: it records every
ShowItems call (one JSON line each) and refuses items whose URI contains "refuse".

    fake_file_manager.py RECORD_FILE
"""

import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>
"""


def main():
    record = sys.argv[1]
    node = Gio.DBusNodeInfo.new_for_xml(INTERFACE)
    loop = GLib.MainLoop()

    def on_call(connection, sender, path, interface, method, params, invocation):
        uris, startup_id = params.unpack()
        if any("refuse" in u for u in uris):
            invocation.return_dbus_error("org.freedesktop.DBus.Error.Failed",
                                         "the items were refused")
            return
        with open(record, "a") as f:
            f.write(json.dumps({"uris": uris, "startup_id": startup_id}) + "\n")
        invocation.return_value(None)

    def on_bus(connection, name):
        connection.register_object("/org/freedesktop/FileManager1", node.interfaces[0],
                                   on_call, None, None)

    def on_name(connection, name):
        print("ready", flush=True)

    Gio.bus_own_name(Gio.BusType.SESSION, "org.freedesktop.FileManager1",
                     Gio.BusNameOwnerFlags.NONE, on_bus, on_name, lambda *a: loop.quit())
    loop.run()


if __name__ == "__main__":
    main()
