#!/usr/bin/python3
"""An ordinary top-level window of another program, which takes the keyboard focus when
activated (unlike xclock, which never accepts it).

    plain_window.py TITLE
"""

import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402


def main():
    window = Gtk.Window(title=sys.argv[1])
    window.set_default_size(240, 160)
    window.add(Gtk.Label(label=sys.argv[1]))
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
