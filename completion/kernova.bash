# bash completion for kernova: its commands, each command's options, the
# values of the options that take a name from a fixed list, and files.
# Installed as share/bash-completion/completions/kernova; `source` it to
# try it by hand.

_kernova_commands="summarize split stem eval help"

# The options of command $1 (the program's own when $1 is empty).
_kernova_options() {
  case $1 in
    summarize)
      echo "-h --help -l --lang --encoding --wrap --unwrap --input --files-from -0 --method -r --rate
            --keep -w --words -s --sentences -q --query --condense --average -f --format
            --output-encoding -o --output --each --output-dir -j --jobs --null -v --verbose" ;;
    split) echo "-h --help -l --lang --encoding --wrap --unwrap --output-encoding -o --output -v --verbose" ;;
    stem) echo "-h --help -l --lang --encoding" ;;
    eval) echo "-h --help --stem -l --lang -w --words -f --format" ;;
    help) echo "-h --help" ;;
    "") echo "-h --help -V --version" ;;
  esac
}

# The values of option $2 of command $1, or nothing when its value is free
# text; returns 1 when $2 takes no value.
_kernova_values() {
  case $2 in
    -l | --lang)
      if [[ $1 == eval ]]; then echo "en pt"; else echo "auto en pt"; fi ;;
    --encoding)
      if [[ $1 == stem ]]; then echo "auto latin1 utf8"; else echo "auto latin1 utf8 utf16"; fi ;;
    --wrap) echo "auto lines paragraphs" ;;
    --method) echo "classic centroid best" ;;
    --input) echo "text jsonl" ;;
    --output-encoding) echo "utf8 input" ;;
    -f | --format)
      if [[ $1 == eval ]]; then echo "text json tsv"; else echo "text json tsv jsonl html"; fi ;;
    -o | --output | --files-from | --output-dir | -r | --rate | --keep | -w | --words | -s | --sentences | \
      -q | --query | -j | --jobs) ;;
    *) return 1 ;;
  esac
}

_kernova() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()

  # The command is the first word that is not an option.
  local command= i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} != -* ]]; then
      command=${COMP_WORDS[i]}
      break
    fi
  done

  # --name=value: bash splits it at '=' into three words.
  if [[ $cur == = ]]; then
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  if [[ -n $command ]] && [[ $prev == -* ]]; then
    local values
    if values=$(_kernova_values "$command" "$prev"); then
      case $prev in
        --output-dir)
          compopt -o filenames 2>/dev/null
          COMPREPLY=($(compgen -d -- "$cur")) ;;
        -o | --output | --files-from)
          compopt -o filenames 2>/dev/null
          COMPREPLY=($(compgen -f -- "$cur")) ;;
        *) COMPREPLY=($(compgen -W "$values" -- "$cur")) ;;
      esac
      return 0
    fi
  fi

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$(_kernova_options "$command")" -- "$cur"))
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$_kernova_commands" -- "$cur"))
  elif [[ $command == help ]]; then
    COMPREPLY=($(compgen -W "${_kernova_commands% help}" -- "$cur"))
  else
    compopt -o filenames 2>/dev/null
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
  return 0
}

complete -F _kernova kernova
