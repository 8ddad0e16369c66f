#!/usr/bin/env bash
# memory_bench.sh [BIN_DIR]: the peak memory (GNU time's %M) of kernova on
# the cases that once took far more than they needed, beside its goal:
#   kernova split on 200 MB of text: under 20 MB;
#   kernova summarize of 20 000 small files together: under 3 x their size + 20 MB;
#   kernova summarize of 32 MB of ". ", in every format: under 10 x its size;
#   kernova summarize of 50 MB of hard-wrapped prose, as a file, through a
#   pipe, in UTF-8 (also with typographic quotes and dashes, also condensed),
#   with CR LF line ends, as one line and as one sentence (no line end, no
#   sentence end): under 1.5 x its size + 10 MB.
# Prints one line per case, "ok" or "OVER" at the end.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-$here/../build/bin}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# peak KB_GOAL NAME COMMAND...: runs the command once, output discarded.
peak() {
  local goal=$1 name=$2 kilobytes verdict
  shift 2
  /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null
  kilobytes=$(tail -1 "$work/time")
  verdict=ok
  [ "$kilobytes" -lt "$goal" ] || verdict=OVER
  printf '%-52s %8d KB peak, goal under %8d KB  %s\n' "$name" "$kilobytes" "$goal" "$verdict"
}

"$here/make_text.sh" "$work/big.txt" 200
peak $((20 * 1024)) "kernova split, 200 MB" "$bin/kernova" split "$work/big.txt"
rm "$work/big.txt"

mkdir "$work/many"
awk -v dir="$work/many" 'BEGIN {
  for (i = 1; i <= 20000; i++) {
    name = dir "/" i ".txt"
    printf "The tide came in at dawn. Boats waited by the wall. File %d ends here.\n", i > name
    close(name)
  }
}'
size_kb=$(($(cat "$work"/many/*.txt | wc -c) / 1024))
(cd "$work/many" && peak $((3 * size_kb + 20 * 1024)) "kernova summarize, 20 000 files of ${size_kb} KB" \
  "$bin/kernova" summarize $(ls))
rm -r "$work/many"

awk 'BEGIN { s = ". "; while (length(s) < 16 * 1048576) s = s s; printf "%s%s", s, s }' > "$work/dots.txt"
for format in text json tsv; do
  peak $((10 * 32 * 1024)) "kernova summarize, 32 MB of '. ', $format" \
    "$bin/kernova" summarize --format "$format" "$work/dots.txt"
done
rm "$work/dots.txt"

# Prose that is decoded before it is split: the license texts are
# hard-wrapped, and made UTF-8 (an accent on many words; typographic quotes,
# apostrophes and dashes, which ISO 8859-1 lacks) or CR LF; or one line
# without a line end, or one sentence without a sentence end.
"$here/make_text.sh" "$work/prose.txt" 50
sed 's/e /\xc3\xa9 /g' "$work/prose.txt" > "$work/utf8.txt"
sed -e 's/"\([^"]*\)"/\xe2\x80\x9c\1\xe2\x80\x9d/g' -e "s/'/\xe2\x80\x99/g" -e 's/ -- / \xe2\x80\x94 /g' \
  -e 's/s /s\xe2\x80\x99 /3' "$work/prose.txt" > "$work/quotes.txt"
sed 's/$/\r/' "$work/prose.txt" > "$work/crlf.txt"
tr '\n' ' ' < "$work/prose.txt" > "$work/one_line.txt"
# No line end, no . ! or ?, and no double quote (before a capital, one ends
# a sentence too).
tr '\n.!?"' '     ' < "$work/prose.txt" > "$work/one_sentence.txt"
for kind in prose utf8 quotes crlf one_line one_sentence; do
  size_kb=$(($(stat -c %s "$work/$kind.txt") / 1024))
  peak $((3 * size_kb / 2 + 10 * 1024)) "kernova summarize, ${size_kb} KB of $kind" \
    "$bin/kernova" summarize --rate 0.7 "$work/$kind.txt"
done
size_kb=$(($(stat -c %s "$work/quotes.txt") / 1024))
peak $((3 * size_kb / 2 + 10 * 1024)) "kernova summarize --condense, ${size_kb} KB of quotes" \
  "$bin/kernova" summarize --condense "$work/quotes.txt"
size_kb=$(($(stat -c %s "$work/prose.txt") / 1024))
peak $((3 * size_kb / 2 + 10 * 1024)) "kernova summarize, ${size_kb} KB of prose piped" \
  sh -c 'cat "$2" | "$1" summarize --rate 0.7' sh "$bin/kernova" "$work/prose.txt"
