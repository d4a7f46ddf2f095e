"""scripts/web-server.py on a built page: every file as it is on disk, .wasm as
application/wasm; the page's text and program compressed with gzip only for a browser
that asks, and a file changed on disk sent as it is now.

Usage: server_test.py SERVER SITE
"""
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.request

server_script, site = sys.argv[1], sys.argv[2]
failures = 0


def check(name, ok, detail=""):
    global failures
    failures += not ok
    print(f"{'ok' if ok else 'FAILED'} - {name}{': ' + detail if detail else ''}")


def get(url, gzip_wanted):
    request = urllib.request.Request(url, headers={"Accept-Encoding": "gzip"} if gzip_wanted else {})
    with urllib.request.urlopen(request) as response:
        body = response.read()
        return response.headers, body


folder = tempfile.mkdtemp(prefix="dnasaver-web-server-")
shutil.copytree(site, folder, dirs_exist_ok=True)
server = subprocess.Popen([sys.executable, server_script, folder, "0"], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, text=True)
try:
    url = server.stdout.readline().strip()
    cases = [("dnasaver.wasm", "application/wasm", True), ("dnasaver.js", "text/javascript", True),
             ("", "text/html", True), ("manifest.webmanifest", "application/manifest+json", True),
             ("dnasaver-192.png", "image/png", False)]
    for name, kind, compressed in cases:
        on_disk = open(os.path.join(folder, name or "index.html"), "rb").read()
        for wanted in (False, True):
            headers, body = get(url + name, wanted)
            encoding = headers.get("Content-Encoding")
            got = gzip.decompress(body) if encoding == "gzip" else body
            expect_gzip = wanted and compressed
            check(f"/{name} {'asked for gzip' if wanted else 'plain'}: {kind}, "
                  f"{'compressed' if expect_gzip else 'as it is'}",
                  got == on_disk and headers.get("Content-Type", "").startswith(kind) and
                  (encoding == "gzip") == expect_gzip and (not expect_gzip or len(body) < len(on_disk)),
                  f"{headers.get('Content-Type')}, {encoding}, {len(body)} of {len(on_disk)} bytes")
    # A new build: the next answer is the new file, not the one compressed before.
    path = os.path.join(folder, "dnasaver.js")
    with open(path, "ab") as file:
        file.write(b"\n// a new build\n")
    os.utime(path, ns=(0, os.stat(path).st_mtime_ns + 1_000_000_000))
    headers, body = get(url + "dnasaver.js", True)
    check("a file changed on disk is sent as it is now", gzip.decompress(body) == open(path, "rb").read())
finally:
    server.terminate()
    server.wait()
    shutil.rmtree(folder, ignore_errors=True)
print(f"{'passed' if failures == 0 else f'{failures} failed'}")
sys.exit(1 if failures else 0)
