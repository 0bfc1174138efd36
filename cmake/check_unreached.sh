#!/bin/sh
# The reach check, run by CTest:
#   sh check_unreached.sh <list file> <build dir> <out dir> <linker report...>
#
# Each report is what the linker printed for a program's reach link (cmake/Reach.cmake):
# the sections section garbage collection dropped, in lld's form
#   removing unused section <file>:(<section>)
# or GNU ld's
#   ld: removing unused section '<section>' in file '<file>'
# A function of product code (a library of the build tree, not testsupport, tools or bench)
# is unreached when every program whose link holds its library dropped it. Inline functions
# and template instances (weak definitions), and the standard library's templates made for
# our types, are left out: they follow whoever calls them. A function of a library that hides
# its symbols (sound, joystick) may be inlined into every caller of its own file and named
# though reached: the list says so where it holds one.
# The functions are written demangled, each with its source folder, to <out dir>/unreached.txt.
#
# The check fails on a function that is not on the list file, and on a listed function that
# a program now reaches. The list file holds lines "<folder>: <function>" under headings
# "## <reason>"; "#" starts a comment line.
set -eu
list=$1
build=$(cd "$2" && pwd)
outdir=$3
shift 3
mkdir -p "$outdir"
tmp="$outdir/work"
rm -rf "$tmp"
mkdir -p "$tmp"

NM=${NM:-nm}
CXXFILT=${CXXFILT:-c++filt}

# Every dropped function section of a file in the build tree: "<link> <file> <symbol>".
n=0
for report in "$@"; do
  n=$((n + 1))
  awk -v link="$n" -v build="$build/" '
    /removing unused section/ {
      if (match($0, /removing unused section \047[^\047]*\047 in file \047[^\047]*\047/)) {
        s = substr($0, RSTART, RLENGTH)
        sub(/^removing unused section \047/, "", s)
        file = s; sub(/^.*\047 in file \047/, "", file); sub(/\047$/, "", file)
        sec = s; sub(/\047 in file \047.*$/, "", sec)
      } else if (match($0, /removing unused section .*:\(.*\)$/)) {
        s = substr($0, RSTART, RLENGTH)
        sub(/^removing unused section /, "", s)
        file = s; sub(/:\([^(]*\)$/, "", file)
        sec = s; sub(/^.*:\(/, "", sec); sub(/\)$/, "", sec)
      } else next
      # The build names its own files relative to the build tree, or in full.
      if (index(file, build) == 1) file = substr(file, length(build) + 1)
      else if (file ~ /^(\/|\.\.)/) next
      sub(/\[.*\]$/, "", sec)
      # Any section the link dropped of a file says the link holds that file, even when the
      # link reaches every one of its functions (a "-" line, which names no function).
      print link, file, "-"
      if (sec !~ /^\.text\./) next
      sub(/^\.text\./, "", sec)
      sub(/^(unlikely|startup|exit|hot)\./, "", sec)
      # Copies the compiler made of a function (name.part.0, name.isra.0) go with it.
      if (sec == "" || index(sec, ".") > 0) next
      # The standard library'"'"'s templates made for our types (a std::function over a lambda,
      # a sort over a vector) go with the function that uses them.
      if (sec ~ /^_ZN?K?(St|9__gnu_cxx)/) next
      print link, file, sec
    }' "$report"
done > "$tmp/dropped.txt"

# The strong function definitions of each archive member or object file: "<file> <symbol>".
awk '{ f = $2; sub(/\(.*$/, "", f); print f }' "$tmp/dropped.txt" | sort -u > "$tmp/files.txt"
: > "$tmp/strong.txt"
while read -r f; do
  "$NM" -A --defined-only "$build/$f" 2>/dev/null | awk -v build="$build/" -v archive="$f" '
    $(NF - 1) == "T" || $(NF - 1) == "t" {
      # nm -A names a member "<archive>:<member>:"; the linker "<archive>(<member>)".
      head = $1
      sub(/:[0-9a-f]*$/, "", head)
      if (index(head, build) == 1) head = substr(head, length(build) + 1)
      if (head != archive) {
        member = substr(head, length(archive) + 2)
        head = archive "(" member ")"
      }
      print head, $NF
    }' >> "$tmp/strong.txt"
done < "$tmp/files.txt"

# Unreached: dropped by every link that holds the file's library, and strongly defined.
awk -v links="$n" '
  FILENAME == ARGV[1] { strong[$1 " " $2] = 1; next }
  {
    f = $2; sub(/\(.*$/, "", f)
    holds[$1 " " f] = 1
    key = $2 " " $3
    if (!(key in strong)) next
    if (!(($1 " " key) in seen)) { seen[$1 " " key] = 1; count[key]++ }
    file[key] = f
  }
  END {
    for (key in count) {
      needed = 0
      for (l = 1; l <= links; l++) if ((l " " file[key]) in holds) needed++
      if (count[key] == needed) {
        split(key, part, " ")
        folder = file[key]
        if (folder ~ /\/CMakeFiles\//) sub(/\/CMakeFiles\/.*$/, "", folder)
        else sub(/\/[^\/]*$/, "", folder)
        if (folder ~ /^(testsupport|tools|bench)(\/|$)/) continue
        print folder, part[2]
      }
    }
  }' "$tmp/strong.txt" "$tmp/dropped.txt" > "$tmp/unreached_mangled.txt"

# Demangled, one "<folder>: <function>" a line.
cut -d' ' -f1 "$tmp/unreached_mangled.txt" > "$tmp/folders.txt"
cut -d' ' -f2 "$tmp/unreached_mangled.txt" | "$CXXFILT" > "$tmp/names.txt"
# The standard library's strings read as they are written in the code.
paste -d' ' "$tmp/folders.txt" "$tmp/names.txt" | sed -e 's/^\([^ ]*\) /\1: /' \
  -e 's/std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >/std::string/g' \
  -e 's/std::basic_string_view<char, std::char_traits<char> >/std::string_view/g' \
  -e 's/\[abi:cxx11\]//g' | LC_ALL=C sort -u > "$outdir/unreached.txt"

# The list: every "<folder>: <function>" line outside comments and headings.
grep -v '^[[:space:]]*#' "$list" | grep -v '^[[:space:]]*$' | sed 's/[[:space:]]*$//' | LC_ALL=C sort -u > "$tmp/listed.txt"

LC_ALL=C comm -23 "$outdir/unreached.txt" "$tmp/listed.txt" > "$tmp/new.txt"
LC_ALL=C comm -13 "$outdir/unreached.txt" "$tmp/listed.txt" > "$tmp/reached.txt"

total=$(wc -l < "$outdir/unreached.txt")
echo "$total functions of product code no program reaches (listed in $outdir/unreached.txt)"
status=0
if [ -s "$tmp/new.txt" ]; then
  echo
  echo "No program reaches these functions, and $list does not list them: call them where"
  echo "the program should, move them to the test or tool that alone uses them, remove them,"
  echo "or list them with the reason they wait:"
  cat "$tmp/new.txt"
  status=1
fi
if [ -s "$tmp/reached.txt" ]; then
  echo
  echo "A program reaches these listed functions now (or they are gone): take them off $list:"
  cat "$tmp/reached.txt"
  status=1
fi
exit "$status"
