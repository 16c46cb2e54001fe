# The check lines of scripts/check-install.sh and scripts/check-package.sh, sourced by both:
# `check WHAT COMMAND...` runs the command and prints "ok   WHAT" or "FAIL WHAT", counting the
# failures in $failures; `contains FILE TEXT` says whether the file holds the text.
failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}
contains() { grep -qF -- "$2" "$1" 2>/dev/null; }
