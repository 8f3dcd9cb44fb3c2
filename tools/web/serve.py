"""Serves the browser build on this machine: python3 tools/web/serve.py PORT [FOLDER].

Files are sent gzip-compressed where the build left a .gz beside them and the
browser accepts it; WebAssembly with its own type, and nothing cached, so that
a fresh build is always what the page gets.
"""
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map)
    extensions_map.update({".wasm": "application/wasm", ".js": "text/javascript",
                           ".data": "application/octet-stream"})

    def send_head(self):
        path = self.translate_path(self.path)
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if accepts and os.path.isfile(path) and os.path.isfile(path + ".gz"):
            try:
                f = open(path + ".gz", "rb")
            except OSError:
                return super().send_head()
            size = os.fstat(f.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(size))
            self.end_headers()
            return f
        return super().send_head()

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        if os.environ.get("DUSKMARROW_SERVE_LOG"):
            super().log_message(format, *args)


def main():
    if len(sys.argv) < 2 or not sys.argv[1].isdigit():
        print("usage: serve.py PORT [FOLDER]", file=sys.stderr)
        sys.exit(2)
    port = int(sys.argv[1])
    folder = sys.argv[2] if len(sys.argv) > 2 else "build/web/site"
    if not os.path.isfile(os.path.join(folder, "index.html")):
        print(f"serve.py: no built page in {folder}; build it with: bash tools/web/build.sh",
              file=sys.stderr)
        sys.exit(1)
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"Duskmarrow is served at http://localhost:{port}/ (Ctrl+C ends it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
