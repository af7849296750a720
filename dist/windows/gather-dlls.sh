#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# gather-dlls.sh EXE SDK OUTDIR
# Copies EXE into OUTDIR with every DLL it needs, found recursively with objdump -p in the
# SDK's bin/ and in the MinGW-w64 runtime (libstdc++, libgcc_s, libwinpthread), plus Qt's
# Windows platform plugin (PLATFORMS="qwindows qoffscreen" for more), the style, TLS and the
# image-format/icon-engine plugins.
# A DLL found nowhere must be a Windows system DLL from the list below, else it fails.
set -euo pipefail
[[ $# == 3 ]] || { echo "usage: $0 EXE SDK OUTDIR" >&2; exit 2; }
exe=$1 sdk=$2 out=$3
triple=x86_64-w64-mingw32
objdump=${OBJDUMP:-$triple-objdump}
cxx=${CXX_FOR_RUNTIME:-$triple-g++-posix}

search=("$sdk/bin")
for f in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  p=$("$cxx" -print-file-name="$f")
  [[ $p == /* ]] && search+=("$(dirname "$p")")
done
search+=("/usr/$triple/lib")

system_dll='^(advapi32|authz|avrt|bcrypt|cfgmgr32|comctl32|comdlg32|crypt32|d2d1|d3d9|d3d11|d3d12|dcomp|dnsapi|dwmapi|dwrite|dxgi|gdi32|gdiplus|imm32|iphlpapi|kernel32|ksuser|mpr|msvcrt|ncrypt|netapi32|normaliz|ntdll|ole32|oleaut32|powrprof|propsys|rpcrt4|secur32|setupapi|shcore|shell32|shlwapi|uiautomationcore|user32|userenv|uxtheme|version|winhttp|winmm|winspool\.drv|wldap32|ws2_32|wtsapi32|api-ms-win-.*|ext-ms-win-.*)(\.dll)?$'

mkdir -p "$out"
cp -f "$exe" "$out/"
queue=("$out/$(basename "$exe")")
platforms=" ${PLATFORMS:-qwindows} "
for dir in platforms styles imageformats iconengines tls; do
  [[ -d $sdk/plugins/$dir ]] || continue
  mkdir -p "$out/$dir"
  for p in "$sdk/plugins/$dir"/*.dll; do
    [[ -e $p ]] || continue
    [[ $dir == platforms && $platforms != *" $(basename "$p" .dll) "* ]] && continue
    cp -f "$p" "$out/$dir/"
    queue+=("$out/$dir/$(basename "$p")")
  done
done
[[ -e $out/platforms/qwindows.dll ]] || { echo "gather: no platforms/qwindows.dll in $sdk" >&2; exit 1; }

declare -A seen=()
n=0
while ((${#queue[@]})); do
  f=${queue[0]}; queue=("${queue[@]:1}")
  while read -r dll; do
    key=${dll,,}
    [[ -n ${seen[$key]:-} ]] && continue
    seen[$key]=1
    found=
    for d in "${search[@]}"; do
      found=$(find "$d" -maxdepth 1 -iname "$dll" -print -quit 2>/dev/null)
      [[ -n $found ]] && break
    done
    if [[ -n $found ]]; then
      cp -f "$found" "$out/"
      queue+=("$out/$(basename "$found")")
      n=$((n + 1))
      echo "gather: $dll <- $found"
    elif [[ $key =~ $system_dll ]]; then
      :
    else
      echo "gather: ERROR: $dll (needed by $(basename "$f")) found neither in the SDK, the MinGW runtime nor the system list" >&2
      exit 1
    fi
  done < <("$objdump" -p "$f" | awk '/DLL Name:/{print $3}')
done
echo "gather: $n DLLs copied to $out"
