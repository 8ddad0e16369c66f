#!/usr/bin/env bash
# Keeps the shell completion of kernova true to the program: it offers the
# commands that `kernova --help` lists, for each command exactly the options
# that `kernova COMMAND --help` lists, and for an option whose value is a
# name from a fixed list exactly the names the program knows (it names them
# when refused one), each of which the program accepts. A new option or
# value without its completion fails here.
#   completion_test.sh bash|zsh BIN_DIR SOURCE_DIR
# bash: completion/kernova.bash is sourced and its function called with
# COMP_WORDS and COMP_CWORD set, as bash does on a Tab; files and folders
# are checked too. zsh: completion/_kernova is loaded as zsh loads it and
# run with zsh's _arguments and _describe replaced by recorders
# (tests/zsh_completion_probe.zsh); status 77 (skipped) without zsh.
set -uo pipefail
shell=$1
bin=$(cd "$2" && pwd)
source_dir=$(cd "$3" && pwd)
KERNOVA=$bin/kernova
. "$source_dir/tests/docs_checks.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program runs with outputs such as `-o qqqqqqqqqqqq`: they land here.
mkdir "$work/empty"
cd "$work"

case $shell in
  bash)
    . "$source_dir/completion/kernova.bash"
    # complete WORD...: what a Tab offers after these words (the last one
    # is the word being completed), one a line, sorted.
    complete_words() {
      COMP_WORDS=("$@")
      COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"
      COMP_POINT=${#COMP_LINE}
      COMPREPLY=()
      _kernova kernova "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort -u
    }
    offered_commands() { complete_words kernova ''; }
    offered_options() { complete_words kernova ${1:+"$1"} -; }
    # Run in an empty folder, where completing a file offers nothing.
    offered_values() { (cd "$work/empty" && complete_words kernova "$1" "$2" ''); }
    ;;
  zsh)
    if ! command -v zsh >/dev/null; then
      echo "zsh is not installed: skipped"
      exit 77
    fi
    zsh -n "$source_dir/completion/_kernova" || fail "completion/_kernova does not parse"
    probe() { zsh -f "$source_dir/tests/zsh_completion_probe.zsh" "$source_dir/completion" "$@"; }
    offered_commands() { probe | sed -n 's/^command //p' | sort -u; }
    offered_options() { probe ${1:+"$1"} | sed -n 's/^option //p' | sort -u; }
    offered_values() {
      probe "$1" | awk -v option="$2" '$1 == "values" && $2 == option { for (i = 3; i <= NF; i++) print $i }' |
        sort -u
    }
    ;;
  *)
    echo "usage: completion_test.sh bash|zsh BIN_DIR SOURCE_DIR"
    exit 2
    ;;
esac

commands=$(help_commands)
[ -n "$commands" ] || fail "kernova --help lists no command"

echo "== Commands and the program's options"
# `kernova help` may be a command of its own or a word the program reads
# before its commands; either way a Tab offers it.
expected=$( (printf '%s\n' "$commands"; echo help) | sort -u)
same_lists "$shell: commands" "kernova --help (and help)" "$expected" "the completion" "$(offered_commands)"
same_lists "$shell: kernova's options" "kernova --help" "$(help_options)" "the completion" "$(offered_options)"

echo "== Each command's options and values"
for command in $commands; do
  [ "$command" = help ] && continue
  options=$(help_options "$command")
  same_lists "$shell: kernova $command's options" "kernova $command --help" "$options" "the completion" \
    "$(offered_options "$command")"
  extra=()
  [ "$command" = eval ] && extra=("$work/candidate" "$work/reference")
  : >"$work/candidate"
  : >"$work/reference"
  for option in $options; do
    case $option in -h | --help | -V | --version) continue ;; esac
    known=$(help_values "$command" "$option")
    offered=$(offered_values "$command" "$option")
    [ -n "$known" ] || [ -z "$offered" ] ||
      fail "$shell: kernova $command $option: the completion offers values" $offered "where the program names none"
    [ -n "$known" ] || continue
    same_lists "$shell: values of kernova $command $option" "the program" "$known" "the completion" "$offered"
    for value in $offered; do
      (cd "$work" && "$KERNOVA" "$command" "$option" "$value" "${extra[@]}" </dev/null >/dev/null 2>&1)
      [ $? -ne 2 ] || fail "$shell: kernova $command $option $value: the completion offers a value the program refuses"
    done
  done
done

if [ "$shell" = bash ]; then
  echo "== Files, folders and the --name=value form"
  mkdir "$work/dir" "$work/dir/notes"
  : >"$work/dir/alpha.txt"
  : >"$work/dir/also.txt"
  cd "$work/dir"
  check() {  # check EXPECTED WORD...: the completion of WORD... is EXPECTED (words separated by blanks)
    local expected=$1
    shift
    local got
    got=$(complete_words "$@" | tr '\n' ' ')
    [ "$got" = "$expected" ] || fail "bash: kernova ${*:2}<Tab> offers '$got', not '$expected'"
  }
  check "alpha.txt also.txt " kernova summarize a
  check "alpha.txt also.txt " kernova summarize -w 10 a
  check "alpha.txt also.txt " kernova split -l pt a
  check "notes " kernova summarize --each --output-dir n
  check "alpha.txt also.txt " kernova summarize -o a
  check "" kernova summarize --words ''
  check "centroid classic " kernova summarize --method = c
  check "latin1 " kernova summarize --encoding = l
  check "pt " kernova summarize --lang p
  check "split stem summarize " kernova help s
  check "summarize " kernova sum
  cd "$work"
fi

finish "the $shell completion agrees with the program"
