# Shared by the fetch scripts (sourced, not run): where the sample photographs of people come from
# and how a copy is put in place.

# Debian's libdlib19.1 example photographs of ordinary people, in a fixed order. The package's other
# pictures (a file named after a person, a group photograph, dogs) are left out on purpose.
sample_faces_dir=${TINGXI_FACES_DIR:-/usr/share/doc/libdlib19.1/examples/faces}
sample_faces=(
  2008_001009.jpg 2008_002079.jpg 2007_007763.jpg 2008_001322.jpg 2008_002470.jpg
  2008_002506.jpg 2008_004176.jpg 2008_007676.jpg 2009_004587.jpg
)

# Replaces `dest` with the bytes of `src` unless it already holds them, always by a rename, so that a
# reader never sees half a file. Returns 1 when nothing had to change.
install_file() {
  local src=$1 dest=$2
  if [ -f "$dest" ] && cmp -s "$src" "$dest"; then
    return 1
  fi
  local part
  part=$(mktemp "$dest.XXXXXX")
  cp "$src" "$part"
  chmod 0644 "$part"
  mv -f "$part" "$dest"
}
