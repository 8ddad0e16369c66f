# What the tests of the man pages and the shell completion share: what
# `kernova --help` and `kernova COMMAND --help` list, the comparison of two
# lists, and the count of failures. Source it; $KERNOVA names the program.

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# finish MESSAGE: the test's end, MESSAGE when nothing failed.
finish() {
  if [ $failures -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
  exit 0
}

# help_options [COMMAND]: the option names the help lists, one a line,
# sorted ("-o,--output FILE" gives -o and --output).
help_options() {
  "$KERNOVA" ${1:+"$1"} --help | awk '
    /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }' | sort -u
}

# help_commands: the commands `kernova --help` lists, one a line, sorted.
help_commands() {
  "$KERNOVA" --help | awk '
    /^[A-Za-z].*:$/ { in_list = ($0 ~ /^Subcommands:/); next }
    /^$/ { in_list = 0 }
    in_list && /^  [a-z]/ { print $1 }' | sort -u
}

# help_values COMMAND OPTION: the values OPTION takes when the program names
# them in its answer to an unknown one ("... (known: a, b, c)"), one a
# line, sorted; nothing for an option whose value is free.
help_values() {
  local extra=()
  [ "$1" = eval ] && extra=(candidate reference)
  "$KERNOVA" "$1" "$2" qqqqqqqqqqqq "${extra[@]}" </dev/null 2>&1 >/dev/null |
    sed -n 's/.*known: \([^)]*\)).*/\1/p' | head -1 | tr -d ' ' | tr ',' '\n' | sed '/^$/d' | sort -u
}

# same_lists WHAT EXPECTED_NAME EXPECTED ACTUAL_NAME ACTUAL: prints what one
# list holds that the other lacks and counts a failure when they differ.
same_lists() {
  local what=$1 left_name=$2 left=$3 right_name=$4 right=$5
  local only_left only_right
  only_left=$(comm -23 <(printf '%s\n' "$left" | sed '/^$/d' | sort -u) <(printf '%s\n' "$right" | sed '/^$/d' | sort -u))
  only_right=$(comm -13 <(printf '%s\n' "$left" | sed '/^$/d' | sort -u) <(printf '%s\n' "$right" | sed '/^$/d' | sort -u))
  [ -z "$only_left" ] && [ -z "$only_right" ] && return 0
  fail "$what"
  [ -n "$only_left" ] && echo "  in $left_name, not in $right_name:" $only_left
  [ -n "$only_right" ] && echo "  in $right_name, not in $left_name:" $only_right
  return 0
}
