# Sourced by the setup scripts of the builds that compile the game's libraries
# from Debian's source packages (tools/web/setup.sh, tools/windows/setup.sh):
# makes source entries for the archive this machine already uses, from the
# machine's own apt sources (no archive address is written here), when apt has
# none. Sets need_update=1 when it made them; uses as_root (sudo or nothing).
sources_file=/etc/apt/sources.list.d/duskmarrow-deb-src.sources
if ! grep -rqs '^\(Types:.*deb-src\|deb-src \)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  # Every binary entry of the machine's Debian sources, once more as a source entry.
  entries="$(
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      /usr/bin/python3 - "$f" <<'PY'
import sys
text = open(sys.argv[1]).read()
for stanza in text.split("\n\n"):
    fields = {}
    for line in stanza.splitlines():
        if line.startswith("#") or ":" not in line or line.startswith(" "):
            continue
        key, value = line.split(":", 1)
        fields[key.strip()] = value.strip()
    if "deb" not in fields.get("Types", "").split():
        continue
    if "debian" not in fields.get("URIs", ""):
        continue
    print("Types: deb-src")
    for key in ("URIs", "Suites", "Components", "Signed-By"):
        if key in fields:
            print(f"{key}: {fields[key]}")
    print()
PY
    done
    if [ -f /etc/apt/sources.list ]; then
      sed -n 's/^deb \(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list
    fi
  )"
  if [ -z "$entries" ]; then
    echo "setup: no Debian entry in the apt sources to derive source entries from" >&2
    exit 1
  fi
  printf '%s\n' "$entries" | "${as_root[@]}" tee "$sources_file" >/dev/null
  need_update=1
fi

