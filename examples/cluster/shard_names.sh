# Sourced by the recipes: the summary-file name a control file asks for (the second value line:
# lines starting with "!" or "|" are labels), whose stem names the shard manifests.
# summary_stem CONTROL -> prints "peaksweep" for a control file naming "peaksweep.sum".
summary_stem() {
  local name
  name=$(awk '!/^[!|]/ { n++; if (n == 2) { sub(/^[ \t]+/, ""); sub(/[ \t\r]+$/, ""); print; exit } }' "$1")
  case "$name" in
    */*) local dir=${name%/*} base=${name##*/}; [[ $base == *.* ]] && base=${base%.*}; echo "$dir/$base" ;;
    *.*) echo "${name%.*}" ;;
    *) echo "$name" ;;
  esac
}
