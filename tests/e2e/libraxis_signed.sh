#!/usr/bin/env bash
# Signed release media and packages: lxstool keygen, sign and verify on the
# fixtures of tests/fixtures/install, then libraxis N, libraxis P and lxstool
# apply under the signature policies, on the signed medium and on copies
# changed after signing. Outputs and exit statuses exact.
. "$(dirname "$0")/lib.sh"
: "${LIBRAXIS:?LIBRAXIS must name the libraxis binary}"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
fixtures="$(dirname "$0")/../fixtures/install/make-fixtures.sh"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM # the test command sets the offscreen platform
export LIBRAXIS_REGISTRY="$work/registry" LIBRAXIS_CDROM_LABEL=LIBRAXIS_R2

# --- keys -----------------------------------------------------------------
keys="$work/keys"
mkdir -p "$keys"
"$LXSTOOL" keygen "$keys/vendor.secret" "$keys/vendor.public" >"$work/out" 2>"$work/err" || fail "keygen: $(cat "$work/err")"
vendor_key=$(sed -n 2p "$keys/vendor.public" | cut -f2)
[ "$(cat "$work/out")" = "public key $vendor_key" ] || fail "keygen printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "keygen said: $(cat "$work/err")"
[ "$(stat -c %a "$keys/vendor.secret")" = 600 ] || fail "secret key mode $(stat -c %a "$keys/vendor.secret")"
[ "$(head -n 1 "$keys/vendor.public")" = "$(printf 'lxsviewpublickey\t1')" ] || fail "public key file: $(cat "$keys/vendor.public")"
grep -q "$(sed -n 2p "$keys/vendor.secret" | cut -f2)" "$work/out" && fail "keygen printed the secret key"
# An existing secret key is never replaced.
cp "$keys/vendor.secret" "$work/secret.before"
expect_err 1 "vendor.secret already exists; remove it first" -- keygen "$keys/vendor.secret" "$keys/other.public"
cmp -s "$keys/vendor.secret" "$work/secret.before" || fail "keygen replaced a secret key"
"$LXSTOOL" keygen "$keys/stranger.secret" "$keys/stranger.public" >/dev/null || fail "second keygen"
expect_err 2 "usage" -- keygen "$keys/only-one"

# --- a fresh signed installation and medium in DIR ------------------------------
# setup DIR POLICY: fixtures, the medium and the packages signed by the vendor,
# the settings file with the policy and the vendor's key.
setup() {
  local dir=$1 policy=$2
  rm -rf "$dir"
  "$fixtures" "$dir"
  "$LXSTOOL" sign "$dir/cd" "$keys/vendor.secret" >/dev/null || fail "sign the medium in $dir"
  for archive in PKG1 PKG2; do
    "$LXSTOOL" sign "$dir/install/download/$archive.LCP" "$keys/vendor.secret" >/dev/null || fail "sign $archive"
  done
  if [ "$policy" != none ]; then
    sed -i "1a VERIFY=$policy\nTRUSTKEY=Acme Docs|$vendor_key|" "$dir/install/bin/libraxis.ini"
  fi
}
run() { "$LIBRAXIS" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/rc"; }
status_is() { [ "$(cat "$work/rc")" = "$1" ] || fail "$2: status $(cat "$work/rc"), want $1; $(cat "$work/err")"; }

# --- sign and verify ------------------------------------------------------
fx="$work/fx"
setup "$fx" none
expect 0 "signature $fx/cd/MEDIUM.LXSIG" -- sign "$fx/cd" "$keys/vendor.secret"
expect 0 "$(printf 'signer %s\ntrusted %s\nok' "$vendor_key" "$keys/vendor.public")" -- verify "$fx/cd" "$keys/vendor.public"
expect 0 "$(printf 'signer %s\ntrusted %s\nok' "$vendor_key" "$keys/vendor.public")" -- verify "$fx/install/download/PKG1.LCP" "$keys/vendor.public"
expect 1 "signer $vendor_key" -- verify "$fx/cd" "$keys/stranger.public"
grep -q "signed by a key the installation does not trust" "$work/stderr" || fail "unknown key: $(cat "$work/stderr")"
expect 1 "" -- verify "$fx/install/download/PKG9.LCP" "$keys/vendor.public"
grep -q "PKG9.LCP: it has no signature file ($fx/install/download/PKG9.LCP.lxsig)" "$work/stderr" ||
  fail "unsigned archive: $(cat "$work/stderr")"
# A secret key inside the medium would be shipped with it.
cp "$keys/vendor.secret" "$fx/cd/new/key"
expect_err 1 "lies inside" -- sign "$fx/cd" "$fx/cd/new/key"
rm "$fx/cd/new/key"
expect_err 1 "is not a secret key file" -- sign "$fx/cd" "$keys/vendor.public"

# Every kind of change is named, each on its own line.
printf 'x' >> "$fx/cd/new/R2UP.LIF"
rm "$fx/cd/new/R3FULL.LIF"
printf 'extra' > "$fx/cd/new/EXTRA.PDF"
expect 1 "$(printf 'signer %s\ntrusted %s\nchanged new/R2UP.LIF\nmissing new/R3FULL.LIF\nextra new/EXTRA.PDF' "$vendor_key" "$keys/vendor.public")" \
  -- verify "$fx/cd" "$keys/vendor.public"
[ "$(cat "$work/stderr")" = "lxstool verify: $fx/cd: changed: new/R2UP.LIF; missing: new/R3FULL.LIF; not signed: new/EXTRA.PDF" ] ||
  fail "verify's message: $(cat "$work/stderr")"

# Against the trusted keys of an installation.
setup "$fx" require
LIBRAXIS_HOME="$fx/install" expect 0 "$(printf 'signer %s\ntrusted Acme Docs\nok' "$vendor_key")" -- verify "$fx/cd"

# --- libraxis N under the policies ----------------------------------------
# tamper NAME DIR: one change made after signing; `named` is what the refusal must name.
tamper() {
  local dir=$2
  case $1 in
    byte) sed -i 's/upgrade to release 2/upgrade to release Z/' "$dir/cd/new/R2UP.LIF"; named="new/R2UP.LIF" ;;
    member) # PKG1.LCP replaced by a whole archive whose member differs: its check value fits it
      mkdir -p "$dir/forged"; printf 'a forged manual' > "$dir/forged/pkg1.pdf"
      cp "$(dirname "$fixtures")/packages/PKG1/PKG1.lif" "$dir/forged/"
      rm "$dir/install/download/PKG1.LCP"
      "$LXSTOOL" lcp create "$dir/install/download/PKG1.LCP" "$dir/forged/PKG1.lif" "$dir/forged/pkg1.pdf" >/dev/null
      named="PKG1.LCP" ;;
    added) printf 'x' > "$dir/cd/new/EXTRA.PDF"; named="not signed: new/EXTRA.PDF" ;;
    missing) rm "$dir/cd/new/R3FULL.LIF"; named="missing: new/R3FULL.LIF" ;;
    stranger) "$LXSTOOL" sign "$dir/cd" "$keys/stranger.secret" >/dev/null; named="does not trust" ;;
  esac
}

for policy in off warn require; do
  # The signed medium installs under every policy.
  setup "$fx" "$policy"
  LIBRAXIS_HOME="$fx/install" LIBRAXIS_CDROM="$fx/cd" run N
  status_is 0 "signed medium under $policy"
  [ ! -s "$work/err" ] || fail "signed medium under $policy said: $(cat "$work/err")"
  [ "$(sed -n 3p "$fx/install/data/Libraxis.vid")" = ABC0300 ] || fail "signed medium under $policy not installed"

  for change in byte added missing stranger; do
    setup "$fx" "$policy"
    tamper "$change" "$fx"
    cp "$fx/install/data/Libraxis.vid" "$work/vid.before"
    LIBRAXIS_HOME="$fx/install" LIBRAXIS_CDROM="$fx/cd" run N
    case $policy in
      off)
        status_is 0 "$change under off"
        [ ! -s "$work/err" ] || fail "$change under off said: $(cat "$work/err")" ;;
      warn)
        status_is 0 "$change under warn"
        grep -q "^Libraxis (warning): The release medium $fx/cd is not correctly signed: .*$named.*signature policy is warn" "$work/err" ||
          fail "$change under warn: $(cat "$work/err")"
        grep -q "	Signature	The release medium $fx/cd is not correctly signed" "$fx/install/data/ABC0200.log" ||
          fail "$change under warn: no log row: $(cat "$fx/install/data/ABC0200.log")" ;;
      require)
        status_is 1 "$change under require"
        grep -q "^Libraxis (error): The release medium $fx/cd was not installed: .*$named.*nothing was changed" "$work/err" ||
          fail "$change under require: $(cat "$work/err")"
        cmp -s "$fx/install/data/Libraxis.vid" "$work/vid.before" || fail "$change under require changed the identity file"
        [ ! -e "$fx/install/data/ABC0200.log" ] || fail "$change under require ran a change file" ;;
    esac
  done
done

# --- libraxis P: a replaced archive member --------------------------------
printf 'ABC0300|PKG1.LCP|\n' > "$work/pkg1.txt"
for policy in off warn require; do
  setup "$fx" "$policy"
  LIBRAXIS_HOME="$fx/install" LIBRAXIS_CDROM="$fx/cd" run N
  status_is 0 "release before the packages under $policy"
  tamper member "$fx"
  LIBRAXIS_HOME="$fx/install" run P "$work/pkg1.txt"
  case $policy in
    off) status_is 0 "replaced member under off" ;;
    warn) status_is 0 "replaced member under warn"
      grep -q "The package archive $fx/install/download/PKG1.LCP is not correctly signed: changed: PKG1.LCP" "$work/err" ||
        fail "replaced member under warn: $(cat "$work/err")" ;;
    require) status_is 1 "replaced member under require"
      grep -q "The package archive $fx/install/download/PKG1.LCP was not installed: changed: PKG1.LCP" "$work/err" ||
        fail "replaced member under require: $(cat "$work/err")"
      [ ! -e "$fx/install/data/pkg1.pdf" ] || fail "the refused archive was unpacked"
      grep -q "^PKG1|" "$fx/install/data/Libraxis.vid" && fail "the refused package was recorded" ;;
  esac
done
# The signed package applies under require.
setup "$fx" require
LIBRAXIS_HOME="$fx/install" LIBRAXIS_CDROM="$fx/cd" run N
LIBRAXIS_HOME="$fx/install" run P "$work/pkg1.txt"
status_is 0 "signed package under require"

# --- lxstool apply of a signed change file --------------------------------
setup "$fx" require
cp "$fx/cd/new/R2FULL.LIF" "$work/r2.lif"
LIBRAXIS_HOME="$fx/install" expect 1 "" -- apply "$work/r2.lif"
grep -q "The change file $work/r2.lif was not installed: it has no signature file ($work/r2.lif.lxsig)" "$work/stderr" ||
  fail "unsigned change file: $(cat "$work/stderr")"
"$LXSTOOL" sign "$work/r2.lif" "$keys/vendor.secret" >/dev/null
printf '* appended\n' >> "$work/r2.lif"
LIBRAXIS_HOME="$fx/install" expect 1 "" -- apply "$work/r2.lif"
grep -q "was not installed: changed: r2.lif" "$work/stderr" || fail "changed change file: $(cat "$work/stderr")"
[ ! -e "$fx/install/data/ABC0200.log" ] || fail "the refused change file was applied"
cp "$fx/cd/new/R2FULL.LIF" "$work/r2.lif"
LIBRAXIS_HOME="$fx/install" expect 0 "$(printf 'commands 2\nskipped 0\nrejected 0\nfailed 0\napplied 2')" -- apply "$work/r2.lif"

# --- a signed change file of an installed or older release -------------------
# libraxis N installs releases 2 and 3. A signature shows who made a change
# file, not that it is new: the signed full change files of release 2 (older
# than release 3) and of release 3 (installed) are refused under require, as
# libraxis N refuses the medium again, and applied with a warning under warn.
for policy in off warn require; do
  setup "$fx" "$policy"
  LIBRAXIS_HOME="$fx/install" LIBRAXIS_CDROM="$fx/cd" run N
  status_is 0 "releases 2 and 3 under $policy"
  for release in 2 3; do
    cp "$fx/cd/new/R${release}FULL.LIF" "$work/r$release.lif"
    "$LXSTOOL" sign "$work/r$release.lif" "$keys/vendor.secret" >/dev/null
  done
  older="The change file $work/r2.lif is of release ABC0200, and the installed release ABC0300 is the same or newer"
  installed="The change file $work/r3.lif is of release ABC0300, which is already installed"
  for release in 2 3; do
    # Release 2's full file adds a book its upgrade file did not: applied again, it changes the library.
    reason=$older counters=$(printf 'commands 2\nskipped 1\nrejected 0\nfailed 0\napplied 1')
    [ $release = 3 ] && reason=$installed counters=$(printf 'commands 1\nskipped 1\nrejected 0\nfailed 0\napplied 0')
    cp "$fx/install/data/Libraxis.vid" "$work/vid.before"
    cp "$fx/install/data/ABC0${release}00.log" "$work/log.before"
    case $policy in
      off)
        LIBRAXIS_HOME="$fx/install" expect 0 "$counters" -- apply "$work/r$release.lif"
        [ ! -s "$work/stderr" ] || fail "release $release under off said: $(cat "$work/stderr")" ;;
      warn)
        LIBRAXIS_HOME="$fx/install" expect 0 "$counters" -- apply "$work/r$release.lif"
        [ "$(cat "$work/stderr")" = "Libraxis (warning): $reason. The signature policy is warn, so it is applied all the same." ] ||
          fail "release $release under warn: $(cat "$work/stderr")"
        grep -qx "	Signature	$reason. The signature policy is warn, so it is applied all the same." "$fx/install/data/ABC0${release}00.log" ||
          fail "release $release under warn: no log row: $(cat "$fx/install/data/ABC0${release}00.log")" ;;
      require)
        LIBRAXIS_HOME="$fx/install" expect 1 "" -- apply "$work/r$release.lif"
        [ "$(cat "$work/stderr")" = "error 504: $reason: where signatures are required, a change file of an installed or older release is not applied again; nothing was changed." ] ||
          fail "release $release under require: $(cat "$work/stderr")"
        cmp -s "$fx/install/data/Libraxis.vid" "$work/vid.before" || fail "release $release under require changed the identity file"
        cmp -s "$fx/install/data/ABC0${release}00.log" "$work/log.before" || fail "release $release under require wrote its log"
        grep -q "r2full.pdf" "$fx/install/data/manuals.lbs" && fail "release $release under require changed the library" ;;
    esac
  done
done
# The refusal's code explains itself.
expect 0 "The change file is of a release that is already installed, or older than the installed release; where signatures are required it is not applied." -- error 504
finish
