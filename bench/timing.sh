# Sourced by the benchmark scripts. best_of_three WORK COMMAND...: runs the
# command three times (output discarded) and sets `best` to the shortest
# wall time in seconds (to the millisecond) and `peak` to the peak memory in
# KB of the last run. When `before_each` names a command, it runs before
# each of the three, outside the time taken.
best_of_three() {
  local work=$1 start seconds kilobytes
  shift
  best=""
  peak=""
  for _ in 1 2 3; do
    if [ -n "${before_each:-}" ]; then $before_each; fi
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null
    seconds=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
    read -r kilobytes < "$work/time"
    if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$seconds; fi
    peak=$kilobytes
  done
}
