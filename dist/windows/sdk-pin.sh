# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts/windows and scripts/windows-sdk: which SDK the project builds with.
# dist/windows/sdk.pin is the part of the SDK's MANIFEST that says what the SDK is made of
# (compiler, source packages with their sha256, configure flags); its hash names the cache.

# sdk_pin_of MANIFEST: that part of a MANIFEST (a source that could not be fetched is named
# without the mirror's error text).
sdk_pin_of() {
  awk '/^\[tarball\]/{exit} p||/^\[compiler\]/{p=1; print}' "$1" | sed '/^$/d; s/NOT-FETCHED.*/NOT-FETCHED/'
}

# sdk_cache_dir ROOT: where the pinned SDK lives once unpacked or built.
sdk_cache_dir() {
  echo "${XDG_CACHE_HOME:-$HOME/.cache}/tessomir/win-sdk-$(sha256sum "$1/dist/windows/sdk.pin" | cut -c1-16)"
}

# sdk_matches_pin ROOT MANIFEST
sdk_matches_pin() {
  [ -f "$2" ] && cmp -s <(sdk_pin_of "$2") "$1/dist/windows/sdk.pin"
}
