"""Serves a folder of static files on 127.0.0.1, as the web page wants them: .wasm as
application/wasm, and the page's text and program compressed with gzip where the
browser asks for it (each file compressed once, again only when it changes). Prints
the address to open as its first line.

Usage: web-server.py FOLDER [PORT]   (8000 by default, or a free one if that is taken)
"""
import functools
import gzip
import http.server
import os
import sys

COMPRESSED = {".html", ".js", ".wasm", ".webmanifest", ".json", ".css"}


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
    }
    kept = {}  # path: (modification time, size, compressed bytes)

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        wants = "gzip" in self.headers.get("Accept-Encoding", "")
        if not wants or os.path.splitext(path)[1] not in COMPRESSED or not os.path.isfile(path):
            return super().send_head()
        stat = os.stat(path)
        kept = self.kept.get(path)
        if kept is None or kept[:2] != (stat.st_mtime_ns, stat.st_size):
            with open(path, "rb") as file:
                kept = (stat.st_mtime_ns, stat.st_size, gzip.compress(file.read(), 9, mtime=0))
            self.kept[path] = kept
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(kept[2])))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return _Bytes(kept[2])


class _Bytes:
    """The compressed body, read once as a file would be."""

    def __init__(self, data):
        self.data = data

    def read(self, *_):
        data, self.data = self.data, b""
        return data

    def close(self):
        pass


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8000
    handler = functools.partial(Handler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(f"web: serving {folder}; open", file=sys.stderr)
    print(f"http://127.0.0.1:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
