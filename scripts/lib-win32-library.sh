# The C library for Windows, for scripts/test-win32 (sourced after
# scripts/lib.sh, with MinGW-w64 and Wine installed and build-win32/ built).
#
# check_windows_library builds namescore.dll, its import libraries and
# libnamescore.a for 32- and 64-bit Windows (presets win32-library and
# win64-library), installs each into a temporary prefix and checks:
#   - the install tree, file by file;
#   - the DLL exports exactly the names of src/library/namescore.map, which
#     the header declares, each dllimport and __cdecl; both import libraries
#     name exactly those; the DLL imports nothing but KERNEL32.dll and
#     msvcrt.dll; its version resource names this version and namescore.dll;
#   - the header compiles cleanly as C and C++ with MinGW-w64, with and
#     without NAMESCORE_STATIC;
#   - the usable cores (platform/usable_cores.h) follow the affinity;
#   - a program built as Microsoft's tools build (clang in MSVC mode and
#     lld-link, tests/consumer/msvc_consumer.c) against namescore.lib runs;
#   - the consumer (tests/consumer/consumer.c) linked with libnamescore.dll.a,
#     with namescore.lib and with libnamescore.a, and with the CMake
#     package's two targets, run under Wine in a private
#     64-bit prefix: the version, the batch program's (namescore.exe under
#     Wine) scores for the example and for 10^4 generated Latin and Cyrillic
#     names, every bulk call on 1, 2 and 8 threads as with the Linux library,
#     the interrupt and a failed allocation.
# Every failure is reported; the function fails at the end if any was.
check_windows_library() (
  set -euo pipefail
  local work version failures=0
  work="$(mktemp -d)"
  export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" HOME="$work"
  unset DISPLAY
  # shellcheck disable=SC2064
  trap "wineserver -k 2>/dev/null || true; rm -rf '$work'" EXIT
  fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
  version="$(sed -n 's/^project(namescore VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
  local major="${version%%.*}" minor patch
  minor="${version#*.}" patch="${minor#*.}" minor="${minor%%.*}"
  local cflags=(-std=c99 -Wall -Wextra -Wpedantic -Wconversion -Werror)

  # The one list of exports, and the Linux library that gives the results
  # to compare with.
  local exports
  exports="$(sed -n 's/^ *\(namescore_[a-z0-9_]*\);$/\1/p' src/library/namescore.map |
    LC_ALL=C sort)"
  echo "==> the Linux library, for the results to compare with (build/)"
  cmake --preset default >/dev/null
  cmake --build --preset default -j "$(jobs)" --target namescore_static >/dev/null
  gcc "${cflags[@]}" -Iinclude -Ibuild/include -o "$work/consumer_linux" \
    tests/consumer/consumer.c build/src/library/libnamescore.a -lstdc++ -lm -lpthread

  echo "==> the inputs and the batch program's results, under Wine"
  mkdir "$WINEPREFIX"
  wineserver -p
  wine wineboot -i >/dev/null 2>&1
  mkdir "$work/example" "$work/latin" "$work/cyrillic"
  cp examples/settings.txt examples/people.txt "$work/example/"
  { settings_line examples/settings.txt 2
    tr -d '\r' <examples/people.txt | awk 'NR % 2 == 0'; } >"$work/example/input.txt"
  python3 tests/consumer/generated_names.py 10000 1 latin 10 "$work/latin"
  python3 tests/consumer/generated_names.py 10000 2 cyrillic 255 "$work/cyrillic"
  local list
  for list in example latin cyrillic; do
    wine build-win32/namescore.exe "Z:${work//\//\\}\\$list" settings.txt \
      results.txt || fail "namescore.exe on the $list list ended with $?"
    tr -d '\r' <"$work/$list/results.txt" | awk 'NR % 3 == 0' >"$work/$list/scores"
    "$work/consumer_linux" --bulk 1 "$(settings_line "$work/$list/settings.txt" 3)" \
      <"$work/$list/input.txt" >"$work/$list/bulk"
    # The Linux library agrees with the batch program.
    head -n "$(($(wc -l <"$work/$list/scores") + 1))" "$work/$list/bulk" | tail -n +2 |
      cmp -s - "$work/$list/scores" || fail "the Linux library on the $list list"
  done
  cmp -s "$work/example/results.txt" examples/results.txt ||
    fail "namescore.exe: the example's results differ from examples/results.txt"

  local bits
  for bits in 32 64; do
    check_windows_build "$bits" || failures=$((failures + 1))
  done
  [ "$failures" -eq 0 ] || { echo "==> $failures Windows library check(s) failed" >&2; exit 1; }
  echo "==> the Windows library passed"
)

# The checks of one build, 32 or 64 ($1), in the caller's $work; the
# number of failures is its exit code.
check_windows_build() {
  local bits="$1" failures=0 triple format prefix consumer
  if [ "$bits" = 32 ]; then
    triple=i686-w64-mingw32 format=pei-i386
  else
    triple=x86_64-w64-mingw32 format=pei-x86-64
  fi
  prefix="$work/sdk$bits"
  fail() { echo "FAILED: ($bits-bit) $*" >&2; failures=$((failures + 1)); }
  echo "==> ${bits}-bit Windows library (build-win${bits}-library/)"
  cmake --preset "win${bits}-library" >/dev/null
  cmake --build --preset "win${bits}-library" -j "$(jobs)" >/dev/null
  cmake --install "build-win${bits}-library" --prefix "$prefix" >/dev/null
  local tree
  tree="$(cd "$prefix" && find . -type f -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')"
  [ "$tree" = "LICENSE.txt README.txt bin/namescore.dll include/namescore/namescore.h include/namescore/version.h lib/cmake/namescore/namescoreConfig.cmake lib/cmake/namescore/namescoreConfigVersion.cmake lib/libnamescore.a lib/libnamescore.dll.a lib/namescore.lib " ] ||
    fail "the install tree holds $tree"

  echo "    exports, imports, import libraries, version resource"
  local dll="$prefix/bin/namescore.dll" listed
  $triple-objdump -f "$dll" | grep -q "file format $format" ||
    fail "namescore.dll is not $format"
  listed="$($triple-objdump -p "$dll" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\t\[ *[0-9]*\] //p' | LC_ALL=C sort)"
  [ "$listed" = "$exports" ] ||
    fail "namescore.dll exports other names than namescore.map:
$(diff <(echo "$exports") <(echo "$listed") || true)"
  listed="$($triple-objdump -p "$dll" | sed -n 's/^\tDLL Name: //p' | LC_ALL=C sort | tr '\n' ' ')"
  [ "$listed" = "KERNEL32.dll msvcrt.dll " ] || fail "namescore.dll imports $listed"
  local decoration="" library
  [ "$bits" = 32 ] && decoration=_
  for library in libnamescore.dll.a namescore.lib; do
    listed="$($triple-nm "$prefix/lib/$library" | sed -n "s/.* I __imp_$decoration//p" |
      LC_ALL=C sort)"
    [ "$listed" = "$exports" ] || fail "$library imports other names: $listed"
  done
  # Every function the header declares, and each as dllimport and __cdecl
  # (the preprocessed header, without its comments, where MinGW-w64 spells
  # both as attributes).
  local header declared marked
  header="$($triple-gcc -E -P -I"$prefix/include" -x c "$prefix/include/namescore/namescore.h" |
    tr '\n' ' ')"
  declared="$(grep -o 'namescore_[a-z0-9_]* *(' <<<"$header" | tr -d ' (' | LC_ALL=C sort)"
  marked="$(grep -o '__attribute__((dllimport)) [^;]*__attribute__((__cdecl__)) *namescore_[a-z0-9_]* *(' <<<"$header" |
    sed 's/.*(__cdecl__)) *\(namescore_[a-z0-9_]*\).*/\1/' | LC_ALL=C sort)"
  [ "$declared" = "$exports" ] || fail "the header declares $declared"
  [ "$marked" = "$exports" ] || fail "the header declares dllimport __cdecl only $marked"
  local read_back
  read_back="$(wine "$PWD/build-win32/tests/win32/namescore_version_reader.exe" \
    "Z:${dll//\//\\}" | tr -d '\r')"
  grep -qx "fixed FEEF04BD $(printf '%X' $((major << 16 | minor))) $(printf '%X' $((patch << 16))) $(printf '%X' $((major << 16 | minor))) $(printf '%X' $((patch << 16))) 3F 0 40004 2 0" <<<"$read_back" ||
    fail "the version resource's fixed part: $(head -1 <<<"$read_back")"
  for field in "FileVersion $version" "ProductVersion $version" \
      "OriginalFilename namescore.dll"; do
    grep -qx "string 040904B0 ${field%% *} $(printf '%s' "${field#* }" | od -An -tx1 | tr -d ' \n' | tr a-f A-F)" <<<"$read_back" ||
      fail "the version resource has no ${field%% *} ${field#* }"
  done

  # The cores that a thread count of 0 uses: this script's affinity, which
  # Wine hands on, and one when the program narrows its own.
  local cores
  cores="$(wine "build-win${bits}-library/namescore_usable_cores_check.exe" | tr -d '\r')" ||
    fail "the usable cores: $cores"
  # nproc without the OpenMP variables, which it would obey, is the affinity.
  local affinity
  affinity="$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)"
  [ "$cores" = "$affinity" ] || fail "the usable cores are $cores, not $affinity"

  echo "    the header as C and C++; the consumer linked three ways"
  local static
  for static in "" -DNAMESCORE_STATIC; do
    $triple-gcc "${cflags[@]}" $static -I"$prefix/include" -fsyntax-only -x c \
      "$prefix/include/namescore/namescore.h" || fail "the header as C $static"
    $triple-g++-posix -std=c++11 -Wall -Wextra -Wpedantic -Wconversion -Werror $static \
      -I"$prefix/include" -fsyntax-only -x c++ "$prefix/include/namescore/namescore.h" ||
      fail "the header as C++ $static"
  done
  mkdir "$work/bin$bits"
  cp "$dll" "$work/bin$bits/"
  $triple-gcc "${cflags[@]}" -I"$prefix/include" -o "$work/bin$bits/consumer_dll.exe" \
    tests/consumer/consumer.c -L"$prefix/lib" -lnamescore
  $triple-gcc "${cflags[@]}" -I"$prefix/include" -o "$work/bin$bits/consumer_lib.exe" \
    tests/consumer/consumer.c "$prefix/lib/namescore.lib"
  $triple-gcc "${cflags[@]}" -DNAMESCORE_STATIC -I"$prefix/include" \
    -o "$work/bin$bits/consumer_static.exe" tests/consumer/consumer.c \
    "$prefix/lib/libnamescore.a" -static -lstdc++
  # Built as Microsoft's tools build, against namescore.lib alone.
  clang --target="${triple%%-*}-pc-windows-msvc" -ffreestanding -O2 -Wall \
    -Wextra -Werror -I"$prefix/include" -c -o "$work/msvc$bits.obj" \
    tests/consumer/msvc_consumer.c
  lld-link /entry:start /subsystem:console /nodefaultlib \
    /out:"$work/bin$bits/msvc_consumer.exe" "$work/msvc$bits.obj" \
    "$prefix/lib/namescore.lib" >/dev/null || fail "lld-link refuses namescore.lib"
  listed="$($triple-objdump -p "$work/bin$bits/msvc_consumer.exe" |
    sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
  [ "$listed" = "namescore.dll " ] || fail "msvc_consumer.exe imports $listed"
  wine "$work/bin$bits/msvc_consumer.exe" ||
    fail "msvc_consumer.exe ended with $?"
  # And with the CMake package (tests/consumer/CMakeLists.txt), as a
  # program of this width cross-built with CMake finds it.
  cmake -S tests/consumer -B "$work/cmake$bits" \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$triple.cmake" \
    -DCMAKE_C_COMPILER="$triple-gcc-posix" \
    -Dnamescore_DIR="$prefix/lib/cmake/namescore" \
    -DCMAKE_C_FLAGS="${cflags[*]}" >/dev/null || fail "the CMake package"
  cmake --build "$work/cmake$bits" >/dev/null || fail "the consumer with CMake"
  cp "$work/cmake$bits/consumer_shared.exe" "$work/bin$bits/consumer_cmake.exe"
  cp "$work/cmake$bits/consumer_static.exe" "$work/bin$bits/consumer_cmake_static.exe"
  for consumer in dll lib static cmake cmake_static; do
    listed="$($triple-objdump -p "$work/bin$bits/consumer_$consumer.exe" |
      sed -n 's/^\tDLL Name: //p' | LC_ALL=C sort | tr '\n' ' ')"
    case "$consumer:$listed" in
      static:"KERNEL32.dll msvcrt.dll " | cmake_static:"KERNEL32.dll msvcrt.dll ") ;;
      dll:"KERNEL32.dll msvcrt.dll namescore.dll " | lib:"KERNEL32.dll msvcrt.dll namescore.dll ") ;;
      cmake:"KERNEL32.dll msvcrt.dll namescore.dll ") ;;
      *) fail "consumer_$consumer.exe imports $listed" ;;
    esac
  done

  echo "    the consumers under Wine"
  local exe out="$work/out" list scan_limit threads
  for consumer in dll lib static cmake cmake_static; do
    exe="$work/bin$bits/consumer_$consumer.exe"
    [ "$(wine "$exe" --version | tr -d '\r')" = "$version" ] ||
      fail "consumer_$consumer --version"
    for list in example latin; do
      wine "$exe" "$(settings_line "$work/$list/settings.txt" 2)" \
        "$(settings_line "$work/$list/settings.txt" 3)" \
        < <(tail -n +2 "$work/$list/input.txt") | tr -d '\r' >"$out" ||
        fail "consumer_$consumer on the $list list ended with an error"
      cmp -s "$out" "$work/$list/scores" ||
        fail "consumer_$consumer: its scores of the $list list differ from namescore.exe's"
    done
    for list in example latin cyrillic; do
      scan_limit="$(settings_line "$work/$list/settings.txt" 3)"
      for threads in 1 2 8; do
        wine "$exe" --bulk "$threads" "$scan_limit" <"$work/$list/input.txt" |
          tr -d '\r' >"$out" || fail "consumer_$consumer --bulk $threads ended with an error"
        cmp -s "$out" "$work/$list/bulk" ||
          fail "consumer_$consumer: the bulk calls on $threads threads differ from the Linux library's on the $list list"
      done
    done
    for mode in --interrupt --memory; do
      wine "$exe" "$mode" 255 <"$work/cyrillic/input.txt" >"$out" ||
        fail "consumer_$consumer $mode: $(cat "$out")"
    done
    echo "    consumer_$consumer.exe: as the batch program and the Linux library"
  done
  return "$failures"
}
