"""An FTP server over the folder ./served and an HTTP server, on the loopback. Writes their ports to ./ports."""
import http.server
import logging
import os
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Pages(http.server.BaseHTTPRequestHandler):
    def answer(self, status, body, **headers):
        self.send_response(status)
        for name, value in {"Content_Length": len(body), **headers}.items():
            self.send_header(name.replace("_", "-"), str(value))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("/echo"):
            self.answer(200, f"{self.requestline}|{self.headers['User-Agent']}".encode())
        elif self.path == "/large":
            self.answer(200, b"x" * 100_000)
        elif self.path == "/moved":
            self.answer(302, b"", Location="/large")
        elif self.path == "/moved-to-disk":
            self.answer(302, b"", Location="file:///etc/passwd")
        elif self.path == "/dropped":
            self.answer(200, b"half", Content_Length=1000)
        else:
            self.answer(404, b"no such page")

    def log_message(self, *_):
        pass


logging.basicConfig(level=logging.ERROR)
os.makedirs("served/orders", exist_ok=True)
FTPHandler.authorizer = DummyAuthorizer()
FTPHandler.authorizer.add_user("alfa", "se:gre@to", "served", perm="elradfmw")
FTPHandler.auth_failed_timeout = 0.001
ftp = FTPServer(("127.0.0.1", 0), FTPHandler)
web = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Pages)
threading.Thread(target=web.serve_forever, daemon=True).start()
with open("ports.new", "w") as ports:
    ports.write(f"{ftp.address[1]} {web.server_port}")
os.rename("ports.new", "ports")
ftp.serve_forever()
