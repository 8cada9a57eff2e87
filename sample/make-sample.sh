#!/usr/bin/env bash
# Builds the sample installation from the readable sources in src/:
#   sample/make-sample.sh DEST LXSTOOL
# DEST gets bin/ (the settings file and the viewer's ipf.ini), data/ (bookshelves, favorites,
# the identity file and the installed release description),
# books/ (with a package archive made by lxstool) and programs/. The
# bookshelf files are read and written back by lxstool, so a mistake in a
# source file stops the build instead of reaching the window.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest=${1:?usage: make-sample.sh DEST LXSTOOL}
lxstool=$(realpath "${2:?usage: make-sample.sh DEST LXSTOOL}")
dest=$(realpath -m "$dest")
src="$here/src"

mkdir -p "$dest/bin" "$dest/data" "$dest/books" "$dest/programs" "$dest/local"
"$lxstool" settings normalize "$src/libraxis.ini" "$dest/bin/libraxis.ini"
for shelf in "$src"/data/*.lbs; do
  "$lxstool" bookshelf normalize "$shelf" "$dest/data/$(basename "$shelf")"
done
"$lxstool" favorites normalize "$src/Libraxis.fav" "$dest/data/Libraxis.fav"
# The installed release: the identity file and the installed release description.
"$lxstool" vid normalize "$src/data/Libraxis.vid" "$dest/data/Libraxis.vid"
"$lxstool" release normalize "$src/data/release.chg" "$dest/data/release.chg"
# The IPF viewer's settings, whose colours Options > Document Colours changes.
cp "$src/ipf.ini" "$dest/bin/ipf.ini"
cp "$src"/books/* "$dest/books/"
install -m 0755 "$src/programs/hello.sh" "$dest/programs/hello.sh"
# The default passwords of the protected modes (docs/passwords.md); the
# passwords are the names of the modes, as the README says.
install -m 0644 "$src/default-passwords.ini" "$dest/bin/default-passwords.ini"

# A one-page PDF: the cross-reference table needs the byte offset of each object.
pdf() {
  local out=$1 text=$2 body objects=() offsets=() n
  local stream="BT /F1 18 Tf 72 720 Td ($text) Tj ET"
  objects+=("<< /Type /Catalog /Pages 2 0 R >>")
  objects+=("<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
  objects+=("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>")
  objects+=("<< /Length ${#stream} >>
stream
$stream
endstream")
  objects+=("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
  body="%PDF-1.4
"
  for n in "${!objects[@]}"; do
    offsets+=("${#body}")
    body+="$((n + 1)) 0 obj
${objects[$n]}
endobj
"
  done
  local xref=${#body}
  body+="xref
0 $((${#objects[@]} + 1))
0000000000 65535 f 
"
  for n in "${offsets[@]}"; do body+=$(printf '%010d 00000 n \n' "$n")$'\n'; done
  body+="trailer
<< /Size $((${#objects[@]} + 1)) /Root 1 0 R >>
startxref
$xref
%%EOF
"
  printf '%s' "$body" > "$out"
}
pdf "$dest/books/quickstart.pdf" "Quick start: choose a bookshelf, pick a category, open a book."

# The package archive with a packed guide, the extract-single member and the
# extract-group list with its members.
rm -f "$dest/books/extras.lcp"
(cd "$src/extras" && "$lxstool" lcp create "$dest/books/extras.lcp" packed-guide.txt sample-data.txt examples.lst \
  example1.txt example2.txt >/dev/null)
