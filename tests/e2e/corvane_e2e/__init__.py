"""End-to-end harness: a private X display with a window manager and session bus, a test
server on 127.0.0.1 serving test pages, and the real client executable driven through
them. See tests/e2e/README.md."""

from .client import Client, ClientFailed
from .server import TestServer, PORT
from .session import Session
from .testcase import ClientTestCase

__all__ = ["Client", "ClientFailed", "TestServer", "PORT", "Session", "ClientTestCase"]
