# Runs the zsh completion function _kernova outside an interactive shell,
# with _arguments and _describe replaced by recorders, and prints what it
# would offer:
#   zsh -f zsh_completion_probe.zsh COMPLETION_DIR          the commands, then
#                                                           the program's options
#   zsh -f zsh_completion_probe.zsh COMPLETION_DIR COMMAND  COMMAND's options
# Each line is "command NAME", "option NAME" or "values OPTION V1 V2 ...".
# The first _arguments call is the program's; the recorder answers it the
# way zsh does once the words are past the command, so that the second call
# gives the command's own specifications.
completion_dir=$1
probe_command=${2:-}

typeset -i calls=0
typeset -a recorded

_arguments() {
  calls+=1
  recorded=("$@")
  if (( calls == 1 )); then
    if [[ -n $probe_command ]]; then
      state=argument
      words=($probe_command '')
      CURRENT=2
    else
      state=command
      probe_report
    fi
    return 1
  fi
  probe_report
  return 0
}

_describe() {
  local array=${@[-1]} entry
  for entry in ${(P)array}; do
    print -r -- "command ${entry%%:*}"
  done
  return 0
}

# Prints the options and value lists of the specifications recorded last:
# "(-l --lang)-l+[...]:language:(auto en pt)" gives -l and its values.
probe_report() {
  local spec name values
  for spec in $recorded; do
    [[ $spec == -* || $spec == '('* ]] || continue
    [[ $spec == '('* ]] && spec=${spec#*\)}
    [[ $spec == -*\[* ]] || continue
    name=${spec%%[\[:]*}
    name=${name%%[+=]*}
    print -r -- "option $name"
    if [[ $spec == *':('*')' ]]; then
      values=${spec##*:\(}
      print -r -- "values $name ${values%\)}"
    fi
  done
}

fpath=($completion_dir $fpath)
autoload -Uz _kernova
probe() {
  local curcontext=':complete:kernova:' CURRENT=2
  local -a words=(kernova '')
  _kernova
}
probe
