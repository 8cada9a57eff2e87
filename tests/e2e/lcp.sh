#!/usr/bin/env bash
# lxstool lcp: package archives made here with python3 (the layout and the DCL
# implode stream written by hand) are listed, extracted and changed; archives
# that lxstool writes are checked the same way.
. "$(dirname "$0")/lib.sh"
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# archive.py OUT [--directory=N] NAME=KIND[@OFFSET][#SIZE]... [-- OUT ...] writes archives;
# KIND is aiai (the published example stream: 13 bytes, 1024-byte dictionary),
# empty, text:WORDS (a stream of binary literals), bomb:N (one byte copied N
# times 518 bytes) or none (the data and size of the member before; give @OFFSET). @OFFSET and #SIZE
# replace the recorded offset and size, --directory the directory offset.
# check.py ARCHIVE verifies the layout and every CRC.
cat > "$work/archive.py" <<'PY'
import struct, sys, zlib
def literals(data):
    bits = []
    for b in data:
        bits += [0] + [(b >> i) & 1 for i in range(8)]
    bits += [1] + [0] * 7 + [1] * 8                    # length 519: end of stream
    out = bytearray([0, 6])                              # binary literals, 4096-byte dictionary
    for i in range(0, len(bits), 8):
        out.append(sum(bit << k for k, bit in enumerate(bits[i:i + 8])))
    return bytes(out)
def bomb(copies):
    bits = [0] + [(65 >> i) & 1 for i in range(8)]      # the literal 'A'
    bits += ([1] + [0] * 7 + [0, 1, 1, 1, 1, 1, 1, 1] + [1, 1] + [0] * 6) * copies   # copy 518 bytes from distance 1
    bits += [1] + [0] * 7 + [1] * 8
    out = bytearray([0, 6])
    for i in range(0, len(bits), 8):
        out.append(sum(bit << k for k, bit in enumerate(bits[i:i + 8])))
    return bytes(out)
def archive(path, args):
    data, records, offset, directory = b'', [], 22, None
    for arg in args:
        if arg.startswith('--directory='):
            directory = int(arg.split('=', 1)[1])
            continue
        name, kind = arg.split('=', 1)
        kind, _, size_override = kind.partition('#')
        kind, _, offset_override = kind.partition('@')
        if kind == 'aiai':
            stream, size = bytes.fromhex('00048224258f807f'), 13
        elif kind in ('empty', 'none'):
            stream, size = b'', 0
        elif kind.startswith('bomb:'):
            copies = int(kind.split(':', 1)[1])
            stream, size = bomb(copies), 1 + 518 * copies
        else:
            text = kind.split(':', 1)[1].encode() + b'\n'
            stream, size = literals(text), len(text)
        crc = zlib.crc32(stream) if stream else 0
        at = int(offset_override) if offset_override else offset
        if size_override:
            size = int(size_override)
        csize = len(stream)
        if kind == 'none':                                   # the data of the member before
            csize, crc = records[-1][1], records[-1][2]
            size = int(size_override) if size_override else records[-1][4]
        records.append((at, csize, crc, struct.pack('<I260sIII', at, name.encode(), 1000000000, 1000000100, csize),
                        size))
        data += stream
        offset += len(stream)
    with open(path, 'wb') as f:
        f.write(b'LXSLCP    ' + struct.pack('<III', 2, len(records), offset if directory is None else directory) + data
                + b''.join(r[3] + struct.pack('<II', r[4], r[2]) for r in records))
groups, group = [], []
for arg in sys.argv[1:] + ['--']:
    if arg == '--':
        groups.append(group)
        group = []
    else:
        group.append(arg)
for group in groups:
    archive(group[0], group[1:])
PY
cat > "$work/check.py" <<'PY'
import struct, sys, zlib
b = open(sys.argv[1], 'rb').read()
assert b[:10] == b'LXSLCP    ', 'signature'
version, count, directory = struct.unpack_from('<III', b, 10)
assert len(b) == directory + 284 * count, 'directory at the end'
at = 22
for i in range(count):
    offset, name, mtime, atime, csize, size, crc = struct.unpack_from('<I260sIIIII', b, directory + 284 * i)
    assert offset == at, 'members back to back'
    stream = b[offset:offset + csize]
    assert crc == (zlib.crc32(stream) if csize else 0), 'crc'
    assert csize == 0 or stream[:2] == b'\x00\x06', 'binary literals, 4096-byte dictionary'
    at += csize
assert at == directory, 'directory behind the last member'
print(version, count, directory)
PY

pkg="$work/pkg.lcp"
python3 "$work/archive.py" "$pkg" 'AIAI.TXT=aiai' 'empty.txt=empty' '\docs\readme.txt=text:Hello, archive!' \
  'PKG0001.LIF=text:change file'

expect 0 "$(printf '%s\n' \
  'File: AIAI.TXT:' $'  Size = 13 bytes\tCompressed = 8 bytes\tRatio = 61.54%' '' \
  'File: empty.txt:' $'  Size = 0 bytes\tCompressed = 0 bytes\tRatio = 0%' '' \
  'File: \docs\readme.txt:' $'  Size = 16 bytes\tCompressed = 22 bytes\tRatio = 137.50%' '' \
  'File: PKG0001.LIF:' $'  Size = 12 bytes\tCompressed = 18 bytes\tRatio = 150.00%')" -- lcp list "$pkg"

# Offsets: 22, 30, 30, 52; the directory at 70 = 0x46.
expect 0 "$(printf '%s\n' '' \
  $'Version: 2\tEntries: 4\tHeader Size: 22\tFirst Offset: 0x46' \
  'File: AIAI.TXT:' $'  CRC: 0x70e8303a\t  Offset: 0x16' $'  Size = 13 bytes\tCompressed = 8 bytes\tRatio = 61.54%' '' \
  'File: empty.txt:' $'  CRC: 0x0\t  Offset: 0x1e' $'  Size = 0 bytes\tCompressed = 0 bytes\tRatio = 0%' '' \
  'File: \docs\readme.txt:' $'  CRC: 0xa717e9c0\t  Offset: 0x1e' \
  $'  Size = 16 bytes\tCompressed = 22 bytes\tRatio = 137.50%' '' \
  'File: PKG0001.LIF:' $'  CRC: 0xadc361d9\t  Offset: 0x34' \
  $'  Size = 12 bytes\tCompressed = 18 bytes\tRatio = 150.00%')" -- lcp details "$pkg"

# Everything, with the stored times; a leading "\" lands below the directory.
expect 0 "" -- lcp extract-all "$pkg" "$work/all"
[ "$(stat -c '%Y %X' "$work/all/AIAI.TXT")" = "1000000000 1000000100" ] || fail "stored times" # before reading it
[ "$(cat "$work/all/AIAI.TXT")" = "AIAIAIAIAIAIA" ] || fail "AIAI.TXT content"
[ "$(cat "$work/all/docs/readme.txt")" = "Hello, archive!" ] || fail "readme content"
[ -f "$work/all/empty.txt" ] && [ ! -s "$work/all/empty.txt" ] || fail "empty member"

# One member, by name in any case, into a directory or to a file.
expect 0 "" -- lcp extract "$pkg" '\DOCS\README.TXT' "$work/one"
[ "$(cat "$work/one/docs/readme.txt")" = "Hello, archive!" ] || fail "extract into a directory"
expect 0 "" -- lcp extract "$pkg" 'aiai.txt' "$work/named/copy.txt" --to-file
[ "$(cat "$work/named/copy.txt")" = "AIAIAIAIAIAIA" ] || fail "extract to a file"
expect_err 1 "^error 704: " -- lcp extract "$pkg" 'nothing.txt' "$work/none"

expect 0 "" -- lcp extract-except "$pkg" "$work/except" 'pkg0001.lif'
[ "$(cd "$work/except" && find . -type f | sort | tr '\n' ' ')" = "./AIAI.TXT ./docs/readme.txt ./empty.txt " ] \
  || fail "extract-except skipped the wrong members"

expect 0 "" -- lcp listfile "$pkg" "$work/list.lst"
[ "$(cat "$work/list.lst")" = "$(printf '%s\n' 'Libraxis_Extract_List 1' 'AIAI.TXT|AIAI.TXT|' 'empty.txt|empty.txt|' \
  '\docs\readme.txt|\docs\readme.txt|' 'PKG0001.LIF|PKG0001.LIF|')" ] || fail "list file"

# A list file that cannot be written goes to List.lst in the current directory;
# when that fails too, the command fails.
mkdir -p "$work/cwd" "$work/gone"
cd "$work/cwd"
expect 0 "" -- lcp listfile "$pkg" "$work/missing/list.lst"
[ "$(cat "$work/cwd/List.lst")" = "$(cat "$work/list.lst")" ] || fail "List.lst in the current directory"
cd "$work/gone" && rmdir "$work/gone"
expect_err 1 "^Unable to open list file $work/missing/list.lst\$" -- lcp listfile "$pkg" "$work/missing/list.lst"
cd "$work"

# Deleting the first member moves the others up: directory at 70 - 8 = 62.
expect 0 "" -- lcp delete "$pkg" 'AIAI.TXT'
[ "$(python3 "$work/check.py" "$pkg")" = "2 3 62" ] || fail "layout after delete"
expect 0 "" -- lcp extract "$pkg" 'PKG0001.LIF' "$work/after"
[ "$(cat "$work/after/PKG0001.LIF")" = "change file" ] || fail "member after delete"
expect_err 1 "^error 704: " -- lcp delete "$pkg" 'AIAI.TXT'

# Hostile and damaged archives.
mkdir -p "$work/jail/dest"
python3 "$work/archive.py" "$work/evil.lcp" '..\evil.txt=aiai'
expect_err 1 "^error 705: " -- lcp extract-all "$work/evil.lcp" "$work/jail/dest"
[ -z "$(ls -A "$work/jail/dest")" ] && [ ! -e "$work/jail/evil.txt" ] || fail "a member left its destination"
: > "$work/empty.lcp"
expect_err 1 "^error 10000: " -- lcp list "$work/empty.lcp"
printf 'LXSLCQ    \2\0\0\0\0\0\0\0\26\0\0\0' > "$work/other.lcp"
expect_err 1 "^error 700: " -- lcp list "$work/other.lcp"
python3 "$work/archive.py" "$work/crc.lcp" 'a.txt=aiai' 'b.txt=aiai'
python3 - "$work/crc.lcp" <<'PY'
import sys
b = bytearray(open(sys.argv[1], 'rb').read())
b[-4] ^= 1                                   # the CRC of the last member
open(sys.argv[1], 'wb').write(b)
PY
expect_err 1 "^error 701: " -- lcp extract "$work/crc.lcp" 'b.txt' "$work/crc"
expect 0 "" -- lcp extract "$work/crc.lcp" 'a.txt' "$work/crc"
[ ! -e "$work/crc/b.txt" ] || fail "a damaged member left a file"

# Archives lxstool writes: the layout checked by python3, the content by cmp.
mkdir -p "$work/src/sub" "$work/src/.git"
head -c 50000 /dev/urandom > "$work/src/random.bin"
seq 1 20000 > "$work/src/sub/numbers.txt"
: > "$work/src/sub/zero"
echo hidden > "$work/src/.git/config"
expect 0 "" -- lcp create "$work/made" "$work/src/random.bin" "$work/src/sub/numbers.txt"
expect 0 "" -- lcp add "$work/made.lcp" "$work/src/sub/zero" --keep-path
[ "$(python3 "$work/check.py" "$work/made.lcp" | cut -d' ' -f1-2)" = "2 3" ] || fail "layout of a created archive"
expect 0 "" -- lcp extract-all "$work/made.lcp" "$work/made"
cmp -s "$work/src/random.bin" "$work/made/random.bin" || fail "random.bin differs"
cmp -s "$work/src/sub/numbers.txt" "$work/made/numbers.txt" || fail "numbers.txt differs"
[ -f "$work/made$work/src/sub/zero" ] || fail "a kept path lands below the destination"

expect 0 "$(printf 'File %s added\n' "$work/src/random.bin" "$work/src/sub/numbers.txt" "$work/src/sub/zero")" \
  -- lcp add-tree "$work/tree" "$work/src/*"
[ "$(python3 "$work/check.py" "$work/tree.lcp" | cut -d' ' -f2)" = "3" ] || fail "layout of add-tree"

# Archives whose directory cannot be trusted are refused when they are opened,
# by every command, with exit status 1 and the damaged-archive error; nothing
# is extracted and the archive is not changed.
damaged="error 701: $("$LXSTOOL" error 701)"
unwritable="error 702: $("$LXSTOOL" error 702)"
# expect_exact STATUS STDERR -- ARGS...: exactly this standard error, no output.
expect_exact() {
  local status=$1 err=$2; shift 3
  local got; got=$("$LXSTOOL" "$@" 2>"$work/stderr"); local rc=$?
  if [ "$rc" != "$status" ] || [ -n "$got" ] || [ "$(cat "$work/stderr")" != "$err" ]; then
    echo "FAIL: lxstool $*"; echo "  status $rc (want $status)"; echo "  stdout: $got"
    echo "  stderr: $(cat "$work/stderr")"; echo "  want:   $err"
    failures=$((failures + 1))
  fi
}
echo 'one more' > "$work/addme.txt"
refused() {
  local archive=$1
  cp "$archive" "$work/refused.copy"
  expect_exact 1 "$damaged" -- lcp list "$archive"
  expect_exact 1 "$damaged" -- lcp extract "$archive" 'a.txt' "$work/refused"
  expect_exact 1 "$damaged" -- lcp extract-all "$archive" "$work/refused"
  expect_exact 1 "$damaged" -- lcp add "$archive" "$work/addme.txt"
  [ ! -e "$work/refused" ] || fail "$(basename "$archive"): something was extracted"
  cmp -s "$archive" "$work/refused.copy" || fail "$(basename "$archive") was changed"
}
# Three members on one 6 KB stream that gives 1 MB: 3 MB from 6 KB. 8 GiB
# claimed by 16 bytes of data. Data past the end, in the header, in the
# directory; the directory inside the header. One name twice (in any case):
# extract and extract-all would disagree on its content. Names that cannot be
# read back (a line break, no file name).
python3 "$work/archive.py" "$work/shared.lcp" 'a.txt=bomb:2000' 'b.txt=none@22' 'c.txt=none@22' \
  -- "$work/claims.lcp" 'a.txt=aiai#4294967295' 'b.txt=aiai#4294967295' \
  -- "$work/past-end.lcp" 'a.txt=aiai@1000000' \
  -- "$work/in-header.lcp" 'a.txt=aiai@10' \
  -- "$work/in-directory.lcp" 'a.txt=aiai' 'b.txt=aiai@34' \
  -- "$work/directory-in-header.lcp" --directory=10 'a.txt=aiai' \
  -- "$work/twice.lcp" 'a.txt=text:first' 'A.TXT=text:second' \
  -- "$work/line-break.lcp" 'a.txt=aiai' $'b\nc.txt=aiai' \
  -- "$work/directory-name.lcp" 'a.txt=aiai' 'docs\=aiai' \
  -- "$work/dense.lcp" 'a.txt=bomb:2000'
for name in shared claims past-end in-header in-directory directory-in-header twice line-break directory-name; do
  refused "$work/$name.lcp"
done
# The same dense stream with its true size is sound and extracts.
expect 0 "" -- lcp extract-all "$work/dense.lcp" "$work/dense"
[ "$(stat -c %s "$work/dense/a.txt")" = 1036001 ] || fail "the dense member"

# Names an archive could not read back are not added; the archive stays as it was.
mkdir -p "$work/names" "$work/cases"
echo x > "$work/names/"$'line\nfeed.txt'
echo x > "$work/names/ends\\"
cp "$work/made.lcp" "$work/names.lcp"
expect_exact 1 "$unwritable" -- lcp add "$work/names.lcp" "$work/names/"$'line\nfeed.txt'
expect_exact 1 "$unwritable" -- lcp add "$work/names.lcp" "$work/names/ends\\" --keep-path
expect_exact 1 "$unwritable" -- lcp add "$work/names.lcp" "$work/src/RANDOM.BIN" # random.bin is a member
cmp -s "$work/made.lcp" "$work/names.lcp" || fail "a refused add changed the archive"
echo lower > "$work/cases/x.txt"
echo upper > "$work/cases/X.TXT"
expect 1 "$(printf '%s\n' "File $work/cases/X.TXT added" "Error adding file $work/cases/x.txt, reason 702")" \
  -- lcp add-tree "$work/cases.lcp" "$work/cases/*"
[ "$(cat "$work/stderr")" = "$unwritable" ] || fail "add-tree of names that differ in case only"
[ "$(python3 "$work/check.py" "$work/cases.lcp" | cut -d' ' -f2)" = 1 ] || fail "members of add-tree with a refused name"

# A killed extraction or rebuild leaves a partial file named after its target
# and its process; the next write into that directory removes it.
mkdir -p "$work/killed/out"
cp "$work/made.lcp" "$work/killed/pkg.lcp"
leave_partial() { (sh -c 'echo half > "$1/.$2.$$.lxpart-KILLED"; kill -KILL $$' sh "$1" "$2"; true) 2>/dev/null; }
leave_partial "$work/killed/out" random.bin
leave_partial "$work/killed" pkg.lcp
[ "$(find "$work/killed" -name '*.lxpart-*' | wc -l)" = 2 ] || fail "the killed writers left no partial files"
expect 0 "" -- lcp extract-all "$work/killed/pkg.lcp" "$work/killed/out"
[ -z "$(find "$work/killed/out" -name '*.lxpart-*')" ] || fail "an extraction left a killed one's partial file"
expect 0 "" -- lcp delete "$work/killed/pkg.lcp" 'random.bin'
[ -z "$(find "$work/killed" -name '*.lxpart-*')" ] || fail "a rebuild left a killed one's partial file"

expect_err 2 "usage: lxstool lcp" -- lcp
expect_err 2 "usage: lxstool lcp" -- lcp list
expect_err 2 "usage: lxstool lcp" -- lcp frobnicate "$pkg"
expect_err 2 "usage: lxstool lcp" -- lcp extract "$pkg" 'a.txt'
finish
