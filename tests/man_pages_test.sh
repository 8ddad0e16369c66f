#!/usr/bin/env bash
# Keeps the man pages true to the programs:
# - every page renders with man and groff without a warning, and has the
#   sections a reader looks for;
# - every command that `kernova --help` lists has its page and its place in
#   kernova(1);
# - the options a page's OPTIONS section describes are exactly those that
#   the program's --help lists (for the classic summarizers: those of their
#   usage line), so an option added, renamed or removed without its page
#   fails here;
# - every page that SEE ALSO names is one of ours.
#   man_pages_test.sh BIN_DIR SOURCE_DIR
set -uo pipefail
bin=$(cd "$1" && pwd)
source_dir=$2
man_dir=$source_dir/man
KERNOVA=$bin/kernova
. "$source_dir/tests/docs_checks.sh"

# The file that holds the page NAME(1): the classic editions share one.
page_file() {
  case $1 in
    CLAVER_En | CLAVER_Por) echo "$man_dir/CLAVER.1" ;;
    Kernova_En | Kernova_Por) echo "$man_dir/Kernova.1" ;;
    *) echo "$man_dir/$1.1" ;;
  esac
}

# The roff source of section $2 of page $1 (up to the next .SH).
section() {
  awk -v name="$2" '
    /^\.SH / { title = $0; sub(/^\.SH +/, "", title); gsub(/"/, "", title); inside = (title == name); next }
    inside' "$1"
}

# The tag lines (those after .TP) of section $2 of page $1, with font
# changes and escaped hyphens made plain.
tags() {
  section "$1" "$2" | awk 'tag { print; tag = 0 } /^\.TP/ { tag = 1 }' |
    sed -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' -e 's/\\-/-/g' -e 's/^\.[A-Z]* *//'
}

# The option names on the tag lines of page $1's OPTIONS section.
page_options() {
  tags "$1" OPTIONS | grep -oE '(^|[ ,"])--?[A-Za-z0-9][A-Za-z0-9-]*' | sed 's/^[ ,"]//' | sort -u
}

pages=("$man_dir"/*.1)
[ ${#pages[@]} -ge 7 ] || fail "expected the pages of kernova, its commands and the classic programs in $man_dir"

echo "== Rendering"
for page in "${pages[@]}"; do
  name=$(basename "$page")
  warnings=$(MANWIDTH=80 man -l --warnings=all "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$name: man -l warns: $warnings"
  warnings=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$warnings" ] || fail "$name: groff -ww warns: $warnings"
  text=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
  [ -n "$text" ] || fail "$name: renders as nothing"
  for title in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
    grep -q "^\.SH \"\?$title\"\?\$" "$page" || fail "$name: no $title section"
  done
  # No line of the rendered page overflows the width asked for.
  long=$(printf '%s\n' "$text" | LC_ALL=C.UTF-8 grep -E '^.{81,}' | head -1)
  [ -z "$long" ] || fail "$name: a line longer than 80 columns: $long"
done

echo "== Commands"
commands=$(help_commands)
[ -n "$commands" ] || fail "kernova --help lists no command"
command_tags=$(tags "$man_dir/kernova.1" COMMANDS | awk '{ print $1 }' | sort -u)
for command in $commands; do
  grep -qx "$command" <<<"$command_tags" || fail "kernova.1: command $command is not in COMMANDS"
  [ "$command" = help ] && continue
  [ -f "$man_dir/kernova-$command.1" ] || fail "kernova $command has no page kernova-$command.1"
done
for command in $command_tags; do
  [ "$command" = help ] && continue
  grep -qx "$command" <<<"$commands" || fail "kernova.1: COMMANDS names $command, which kernova --help does not list"
done

echo "== Options of kernova and its commands"
same_lists "kernova(1) options" "kernova --help" "$(help_options)" "kernova.1" "$(page_options "$man_dir/kernova.1")"
for command in $commands; do
  [ "$command" = help ] && continue
  page=$man_dir/kernova-$command.1
  [ -f "$page" ] || continue
  same_lists "kernova-$command(1) options" "kernova $command --help" "$(help_options "$command")" \
    "kernova-$command.1" "$(page_options "$page")"
done

echo "== Options of the classic programs"
# The classic programs run in a folder of their own, removed at the end,
# so that nothing they may leave lands elsewhere.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Kernova_En and Kernova_Por print their usage line when given too little;
# its bracketed flags ("[-nM]" is -n) are the options.
for program in Kernova_En Kernova_Por; do
  usage=$(cd "$scratch" && "$bin/$program" 2>&1)
  from_usage=$(printf '%s\n' "$usage" | grep -oE '\[-[a-z]+' | sed 's/^\[//' | sort -u)
  [ -n "$from_usage" ] || fail "$program printed no usage line with options: $usage"
  from_page=$(tags "$(page_file "$program")" OPTIONS | grep -oE '^-[a-z]+' | sort -u)
  same_lists "$program(1) options" "$program's usage" "$from_usage" "Kernova.1" "$from_page"
done
# CLAVER_En and CLAVER_Por take one file and no option.
for program in CLAVER_En CLAVER_Por; do
  usage=$(cd "$scratch" && "$bin/$program" 2>&1)
  grep -q "usage: $program file)" <<<"$usage" || fail "$program's usage changed: $usage"
  from_page=$(page_options "$(page_file "$program")")
  [ -z "$from_page" ] || fail "CLAVER.1 describes options that $program does not have:" $from_page
done
for program in CLAVER_En CLAVER_Por Kernova_En Kernova_Por; do
  grep -qw "$program" <(section "$(page_file "$program")" NAME) || fail "$(basename "$(page_file "$program")"): NAME does not name $program"
  grep -q "^\.B $program\$" <(section "$(page_file "$program")" SYNOPSIS) ||
    fail "$(basename "$(page_file "$program")"): SYNOPSIS does not show $program"
done

echo "== References"
for page in "${pages[@]}"; do
  for reference in $(section "$page" "SEE ALSO" | sed -n 's/^\.BR \([^ ]*\) (1).*/\1/p' | sed 's/\\-/-/g'); do
    [ -f "$(page_file "$reference")" ] || fail "$(basename "$page"): SEE ALSO names $reference(1), which is not ours"
  done
done

finish "all man pages agree with the programs"
