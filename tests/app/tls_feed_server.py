# A small HTTPS server for the update check's end-to-end test. It listens on 127.0.0.1 with
# the certificate and key it is given, prints its port once it listens, and answers:
#   /version.json   the file given as the third argument, with status 200
#   /gone           404
#   /big            200 with a body of 2 MiB and its length announced
#   /big-unsized    200 with a body of 2 MiB sent until the connection closes
#   /to-http        302 to the same document over plain http
#   /slow           200 after 5 seconds
import http.server
import ssl
import sys
import time

cert, key, feed = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, status, body, headers=(), length=True):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        if length:
            self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        big = b"[" + b" " * (2 << 20) + b"]"
        if self.path == "/version.json":
            with open(feed, "rb") as f:
                self.answer(200, f.read())
        elif self.path == "/gone":
            self.answer(404, b"not here")
        elif self.path == "/big":
            self.answer(200, big)
        elif self.path == "/big-unsized":
            self.close_connection = True
            self.answer(200, big, length=False)
        elif self.path == "/to-http":
            port = self.server.server_address[1]
            self.answer(302, b"", [("Location", f"http://127.0.0.1:{port}/version.json")])
        elif self.path == "/slow":
            time.sleep(5)
            self.answer(200, b"{}")
        else:
            self.answer(404, b"")

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
