#!/bin/sh
# The reach check's own test, run by CTest:
#   sh check_unreached_selftest.sh <C++ compiler> <scratch folder>
#
# Builds a tiny tree (a library and a tool's library), links two programs with section
# garbage collection through each linker there is (lld, GNU ld), and runs
# check_unreached.sh over what the linker printed: a function no program calls must be
# named with its folder, a function one of the two programs calls must not, an inline
# function and the tool's functions never; a listed function that a program reaches fails;
# a program that reaches every function of the library, so that its link drops nothing of
# it, still holds the library.
set -eu
cxx=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
tree="$work/reach_tree"
rm -rf "$tree"
mkdir -p "$tree/lib" "$tree/tools/gen" "$tree/app"
cd "$tree"

cat > lib.cpp <<'SRC'
inline int Twice(int a) { return a * 2; }
int Lonely(int a) { return Twice(a) + 1; }
int Shared(int a) { return a + 3; }
int OnlySecond(int a) { return a - 5; }
namespace { int Hidden(int a) { return a * 7; } }
int CallsHidden(int a) { return Hidden(a); }
SRC
cat > gen.cpp <<'SRC'
int ToolOnly(int a) { return a * 11; }
SRC
cat > one.cpp <<'SRC'
int Shared(int);
int main(int argc, char**) { return Shared(argc); }
SRC
cat > two.cpp <<'SRC'
int Shared(int);
int OnlySecond(int);
int main(int argc, char**) { return Shared(argc) + OnlySecond(argc); }
SRC
cat > three.cpp <<'SRC'
int Lonely(int);
int Shared(int);
int OnlySecond(int);
int CallsHidden(int);
int main(int argc, char**) { return Lonely(argc) + Shared(argc) + OnlySecond(argc) + CallsHidden(argc); }
SRC
flags="-O1 -fno-inline -ffunction-sections"
"$cxx" $flags -c lib.cpp -o lib/lib.cpp.o
"$cxx" $flags -c gen.cpp -o tools/gen/gen.cpp.o
"$cxx" $flags -c one.cpp -o app/one.cpp.o
"$cxx" $flags -c two.cpp -o app/two.cpp.o
"$cxx" $flags -c three.cpp -o app/three.cpp.o
ar rc lib/libthings.a lib/lib.cpp.o
ar rc tools/gen/libgen.a tools/gen/gen.cpp.o

fail() {
  echo "reach check self-test: $1" >&2
  cat "$tree/out.txt" >&2
  exit 1
}

# Runs the check with the list given on stdin; "pass" or "fail" is what it must do.
check() {
  cat > list.txt
  if sh "$here/check_unreached.sh" list.txt "$tree" "$tree/reach" "$@" > out.txt 2>&1; then
    result=pass
  else
    result=fail
  fi
  echo "$result"
}

linkers=0
for ld in lld bfd; do
  if ! "$cxx" -fuse-ld=$ld -Wl,--gc-sections -Wl,--print-gc-sections -Wl,--trace app/one.cpp.o \
      -Wl,--whole-archive "$PWD/lib/libthings.a" tools/gen/libgen.a -Wl,--no-whole-archive \
      -o one > one.$ld.txt 2>&1; then
    continue
  fi
  linkers=$((linkers + 1))
  "$cxx" -fuse-ld=$ld -Wl,--gc-sections -Wl,--print-gc-sections -Wl,--trace app/two.cpp.o \
    -Wl,--whole-archive lib/libthings.a -Wl,--no-whole-archive -o two > two.$ld.txt 2>&1
  "$cxx" -fuse-ld=$ld -Wl,--gc-sections -Wl,--print-gc-sections -Wl,--trace app/three.cpp.o \
    -Wl,--whole-archive lib/libthings.a -Wl,--no-whole-archive -o three > three.$ld.txt 2>&1

  [ "$(printf '' | check one.$ld.txt two.$ld.txt)" = fail ] || fail "$ld: an empty list passed"
  for name in "lib: Lonely(int)" "lib: CallsHidden(int)" "lib: (anonymous namespace)::Hidden(int)"; do
    grep -qxF "$name" reach/unreached.txt || fail "$ld: \"$name\" not named"
  done
  for name in Shared OnlySecond Twice ToolOnly main; do
    ! grep -q "$name" reach/unreached.txt || fail "$ld: $name named"
  done
  # One program alone leaves OnlySecond unreached.
  printf '' | check one.$ld.txt > /dev/null
  grep -qxF "lib: OnlySecond(int)" reach/unreached.txt || fail "$ld: OnlySecond not named"
  # A program whose link drops nothing of the library reaches all of it.
  [ "$(printf '' | check one.$ld.txt three.$ld.txt)" = pass ] || fail "$ld: the third program's reach not seen"

  all='## waits for its caller
lib: Lonely(int)
lib: CallsHidden(int)
# a comment
lib: (anonymous namespace)::Hidden(int)'
  [ "$(printf '%s\n' "$all" | check one.$ld.txt two.$ld.txt)" = pass ] || fail "$ld: the full list failed"
  [ "$(printf '%s\nlib: Shared(int)\n' "$all" | check one.$ld.txt two.$ld.txt)" = fail ] ||
    fail "$ld: a reached function on the list passed"
  grep -q "lib: Shared(int)" out.txt || fail "$ld: the reached function not named"
done
[ "$linkers" -gt 0 ] || fail "no linker prints the sections it drops"

cd "$work"
rm -rf "$tree"
echo "reach check self-test: passed ($linkers linkers)"
