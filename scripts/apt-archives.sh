# Sourced by scripts that fetch from the machine's own Debian mirror: `apt_archives` prints the
# archives that apt's sources name (one-line and deb822 forms), one URL a line.
apt_archives() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      /^[[:space:]]*deb[[:space:]]/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:\/\//) { print $i; break } }
      /^URIs:/ { for (i = 2; i <= NF; i++) print $i }
    ' "$f"
  done | sed 's:/*$::'
}
