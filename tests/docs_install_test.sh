#!/usr/bin/env bash
# `cmake --install` of the man pages and the shell completion into a
# temporary prefix puts them where man, bash-completion and zsh look, and
# what is installed is what they can use: man finds every page by name, the
# bash file registers the completion of kernova, zsh reads its function.
#   docs_install_test.sh BUILD_DIR WORK_DIR
set -uo pipefail
. "$(dirname "$0")/docs_checks.sh"
build=$1
prefix=$2/prefix
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" --component kernova_docs >/dev/null || {
  echo "FAIL: cmake --install of the component kernova_docs"
  exit 1
}

for page in kernova kernova-summarize kernova-split kernova-stem kernova-eval CLAVER_En CLAVER_Por Kernova_En \
  Kernova_Por; do
  file=$prefix/share/man/man1/$page.1
  [ -f "$file" ] || fail "not installed: share/man/man1/$page.1"
  found=$(man --manpath="$prefix/share/man" -w "$page" 2>&1)
  [ "$found" = "$file" ] || fail "man -w $page finds '$found', not $file"
  shown=$(MANWIDTH=80 man --manpath="$prefix/share/man" "$page" 2>/dev/null | col -b)
  grep -q "^ *$page" <<<"$shown" || fail "man $page does not show $page"
done

bash_file=$prefix/share/bash-completion/completions/kernova
[ -f "$bash_file" ] || fail "not installed: share/bash-completion/completions/kernova"
registered=$(bash -c '. "$1" && complete -p kernova' _ "$bash_file" 2>&1)
[ "$registered" = "complete -F _kernova kernova" ] || fail "the bash completion registers: $registered"

zsh_file=$prefix/share/zsh/site-functions/_kernova
[ -f "$zsh_file" ] || fail "not installed: share/zsh/site-functions/_kernova"
if command -v zsh >/dev/null; then
  zsh -n "$zsh_file" || fail "zsh cannot read $zsh_file"
  [ "$(head -1 "$zsh_file")" = "#compdef kernova" ] || fail "$zsh_file does not begin with #compdef kernova"
fi

finish "the man pages and the completion install where they are looked for"
