#!/usr/bin/env bash
# Checks the install rules, the manual page and the Debian packages of a
# release build: vandrel, and python3-vandrel where the build has the Python
# module. BUILD_DIR must have been built; the packages are made here.
# Usage: tests/package/check_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_package: $*"; exit 1; }

echo "-- manual page renders without warnings"
warnings=$(groff -man -Tutf8 -ww "$source_dir/docs/vandrel.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "groff warnings: $warnings"
if command -v mandoc >/dev/null; then
  mandoc -Tlint -Wwarning "$source_dir/docs/vandrel.1" || fail "mandoc lint"
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
# The Python module's package is made when the build has the module.
components=$(sed -n 's/^set(CPACK_COMPONENTS_ALL "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
with_python=false
[[ ";$components;" == *";python;"* ]] && with_python=true
python=$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' "$build/CMakeCache.txt")
! $with_python || [ -x "$python" ] || fail "the build names no Python 3 (Python3_EXECUTABLE)"
site=lib/python3/dist-packages
grep -q "^\.TH VANDREL 1 [0-9-]* \"Vandrel $version\" " "$source_dir/docs/vandrel.1" ||
  fail "the manual page's footer does not name version $version"
for status in 0 1 2 3 4 5 6 7; do
  grep -q "^\.B $status\$" "$source_dir/docs/vandrel.1" || fail "manual page lacks exit status $status"
  grep -q "^| $status |" "$source_dir/README.md" || fail "README lacks exit status $status"
done

echo "-- changelog and copyright"
changelog_version=$(dpkg-parsechangelog -l "$source_dir/docs/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "docs/changelog's latest entry is $changelog_version, the project is $version"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$source_dir/docs/copyright" ||
  fail "docs/copyright is not in the machine-readable format"
# The copyright file's license text is LICENSE's, line for line.
diff <(sed -n '/^Permission/,$p' "$source_dir/LICENSE") \
     <(sed -n '/^ Permission/,$p' "$source_dir/docs/copyright" | sed 's/^ //; s/^\.$//') >/dev/null ||
  fail "docs/copyright's license text differs from LICENSE"

echo "-- cmake --install"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -x "$scratch/prefix/bin/vandrel" ] || fail "no bin/vandrel"
# The shells' completions, each where its shell looks for it, and the
# script of completions/ it is.
completions=(share/bash-completion/completions/vandrel:vandrel.bash
             share/zsh/vendor-completions/_vandrel:_vandrel
             share/fish/vendor_completions.d/vandrel.fish:vandrel.fish)
installed_files=(share/man/man1/vandrel.1.gz share/doc/vandrel/changelog.gz share/doc/vandrel/copyright
                 "${completions[@]%%:*}")
for file in "${installed_files[@]}"; do
  [ -f "$scratch/prefix/$file" ] || fail "no $file"
done
cmp -s <(gzip -dc "$scratch/prefix/share/man/man1/vandrel.1.gz") "$source_dir/docs/vandrel.1" ||
  fail "the installed manual page is not docs/vandrel.1"
for completion in "${completions[@]}"; do
  cmp -s "$scratch/prefix/${completion%%:*}" "$source_dir/completions/${completion#*:}" ||
    fail "the installed ${completion%%:*} is not completions/${completion#*:}"
done
if $with_python; then
  for file in "$site/vandrel/__init__.py" share/doc/python3-vandrel/changelog.gz share/doc/python3-vandrel/copyright; do
    [ -f "$scratch/prefix/$file" ] || fail "no $file"
  done
  installed_version=$(PYTHONPATH="$scratch/prefix/$site" PYTHONDONTWRITEBYTECODE=1 "$python" -c \
    'import vandrel; print(vandrel.__version__)') || fail "the installed Python module does not import"
  [ "$installed_version" = "$version" ] || fail "the Python module is version $installed_version"
fi

echo "-- Debian package metadata"
# A maintainer is set as the README says; the default one is a placeholder
# that no package may ship with.
cmake "$build" -DVANDREL_PACKAGE_MAINTAINER="${VANDREL_PACKAGE_MAINTAINER:-Package Check <package-check@example.org>}" >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
deb="$build/vandrel_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vandrel ] || fail "Package field"
[ "$(field Version)" = "$version" ] || fail "Version field: $(field Version) != $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer field"
grep -q 'libc6' <<<"$(field Depends)" || fail "Depends lacks libc6 (dpkg-shlibdeps not run?)"
# With the C++ runtime linked in, the program loads the C library alone, as
# a C program does: no libstdc++, libgcc_s or libm to load at every start.
if grep -q '^VANDREL_STATIC_RUNTIME:BOOL=ON$' "$build/CMakeCache.txt"; then
  needed=$(readelf -d "$build/vandrel" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -v '^ld-linux' | tr '\n' ' ')
  [ "$needed" = "libc.so.6 " ] || fail "the program loads more than the C library: $needed"
  [ "$(field Depends | sed 's/ (.*)//')" = libc6 ] || fail "Depends is more than libc6: $(field Depends)"
fi
grep -q 'tracker modules' <<<"$(field Description)" || fail "Description field"
# The listing is taken whole first: grep -q stops reading early, and under
# pipefail the writer's broken pipe would count as a failure.
contents=$(dpkg-deb -c "$deb")
grep -q './usr/bin/vandrel$' <<<"$contents" || fail "package lacks usr/bin/vandrel"
for file in "${installed_files[@]}"; do
  grep -q "\./usr/$file\$" <<<"$contents" || fail "package lacks usr/$file"
done
debs=("$deb")
if $with_python; then
  python_deb="$build/python3-vandrel_${version}_$(dpkg --print-architecture).deb"
  [ -f "$python_deb" ] || fail "no package $python_deb"
  debs+=("$python_deb")
  python_field() { dpkg-deb -f "$python_deb" "$1"; }
  [ "$(python_field Package)" = python3-vandrel ] || fail "python3-vandrel's Package field"
  [ "$(python_field Version)" = "$version" ] || fail "python3-vandrel's Version field"
  [ "$(python_field Source)" = vandrel ] || fail "python3-vandrel's Source field"
  [ "$(python_field Section)" = python ] || fail "python3-vandrel's Section field"
  # The interpreter of the version the module is built for, and the shared
  # libraries it links (dpkg-shlibdeps): the C and C++ runtimes.
  python_version=$("$python" -c 'import sys; print("%d.%d" % sys.version_info[:2])')
  depends=$(python_field Depends)
  for dependency in "python3 (>= $python_version~)" "python3 (<< " libc6 libstdc++6 libgcc-s1; do
    grep -qF "$dependency" <<<"$depends" || fail "python3-vandrel's Depends lacks $dependency: $depends"
  done
  grep -q 'Python 3 module vandrel' <<<"$(python_field Description)" || fail "python3-vandrel's Description"
  python_contents=$(dpkg-deb -c "$python_deb")
  extension=$("$python" -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
  for file in "usr/$site/vandrel/__init__.py" "usr/$site/vandrel/_vandrel$extension" \
              usr/share/doc/python3-vandrel/changelog.gz usr/share/doc/python3-vandrel/copyright; do
    grep -qF "./$file" <<<"$python_contents" || fail "python3-vandrel lacks $file"
  done
  grep -q '__pycache__\|\.pyc$' <<<"$python_contents" && fail "python3-vandrel ships bytecode"
fi

echo "-- lintian"
# Info and pedantic tags are shown but pass; errors, warnings and every
# hardening note fail.
for package in "${debs[@]}"; do
  report=$(lintian --display-info --fail-on none "$package")
  [ -z "$report" ] || echo "$report"
  if grep -E '^[EW]: |hardening-' <<<"$report" >/dev/null; then
    fail "lintian reports errors, warnings or hardening notes on $(basename "$package")"
  fi
done

echo "-- installed binary converts the example"
dpkg -x "$deb" "$scratch/root"
cp "$source_dir/examples/demo.mod" "$source_dir/examples/retune-and-swap.ini" "$scratch/"
(cd "$scratch" && ./root/usr/bin/vandrel demo.mod converted.mod retune-and-swap.ini) > "$scratch/console"
grep -qx 'Vandrel V1.0 by Quarnby.' "$scratch/console" || fail "banner"
grep -qx 'Converting periods ... done' "$scratch/console" || fail "retuning did not run"
grep -qx 'Channel swap ... done' "$scratch/console" || fail "remapping did not run"
(cd "$scratch" && "$build/vandrel" demo.mod reference.mod retune-and-swap.ini) >/dev/null
cmp -s "$scratch/converted.mod" "$scratch/reference.mod" || fail "installed binary's output differs"
cmp -s "$scratch/converted.mod" "$scratch/demo.mod" && fail "nothing was converted"
if $with_python; then
  echo "-- installed Python module converts the example"
  dpkg -x "$python_deb" "$scratch/root"
  (cd "$scratch" && PYTHONPATH=root/usr/$site PYTHONDONTWRITEBYTECODE=1 "$python" -c '
import pathlib, vandrel
status, output, _ = vandrel.convert(pathlib.Path("demo.mod").read_bytes(),
                                    pathlib.Path("retune-and-swap.ini").read_text())
pathlib.Path("from-python.mod").write_bytes(output)') || fail "the installed Python module failed"
  cmp -s "$scratch/from-python.mod" "$scratch/reference.mod" || fail "the installed Python module's output differs"
fi
echo "package checks passed: $(for package in "${debs[@]}"; do basename "$package"; done | tr '\n' ' ')"
