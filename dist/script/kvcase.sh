# Shared by the run scripts (sourced, not run): the install folder of the scripts, its
# programs, and the result prefix of a case.
#
# kv_bin      the programs' folder, bin/ beside this script's folder; KVOR7QT is set to the
#             install folder when it is unset
# kv_prefix   prints PrefixResFiles of a K-file as the shell reads it: the first non-empty
#             value in any line "PrefixResFiles = value" (the key in any letter case, the line
#             cut at its "!" comment, a value in double quotes without them); a file that is not
#             UTF-8 (and has no "!$CODE_UTF8" first line) is read as CP1251.

kv_install=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kv_bin="$kv_install/bin"
if [ -z "${KVOR7QT:-}" ]; then
  export KVOR7QT="$kv_install/"
fi

kv_text() {
  case "$(head -n 1 -- "$1")" in
    '!$CODE_UTF8'*) cat -- "$1" ;;
    *)
      if iconv -f UTF-8 -t UTF-8 -- "$1" >/dev/null 2>&1; then
        cat -- "$1"
      else
        iconv -f CP1251 -t UTF-8 -- "$1"
      fi
      ;;
  esac
}

kv_prefix() {
  [ -f "$1" ] || return 1
  kv_text "$1" | LC_ALL=C awk '
    {
      t = $0
      i = index(t, "!"); if (i) t = substr(t, 1, i - 1)
      e = index(t, "="); if (!e) next
      k = substr(t, 1, e - 1); gsub(/^[\001- ]+|[\001- ]+$/, "", k)
      if (tolower(k) != "prefixresfiles") next
      v = substr(t, e + 1); gsub(/^[\001- ]+|[\001- ]+$/, "", v)
      if (substr(v, 1, 1) == "\"") v = substr(v, 2, length(v) - 2)
      if (v != "") { print v; found = 1; exit }
    }
    END { exit !found }'
}

# The solver on the compiled case: hydrocore for one process, else under mpirun with -p:; "Y"
# connects it to the monitor. Its console also goes to <prefix>.run.log; the solver's status.
kv_solve() {
  local prefix=$1 monitor=$2 n=$3
  local argv=("$kv_bin/hydrocore" "$prefix.kid")
  if [ "$n" != 1 ]; then
    argv=(mpirun -np "$n" "$kv_bin/hydrocore" "$prefix.kid" -p:)
  fi
  if [ "$monitor" = Y ]; then
    argv+=(-dlg:30)
  fi
  "${argv[@]}" </dev/null 2>&1 | tee -a -- "$prefix.run.log"
  return "${PIPESTATUS[0]}"
}

# Checks the arguments <case> Y|N <n> (and more when the caller allows them) and prints the
# prefix of <case>.k; else the message and status 8.
kv_case_prefix() {
  local usage=$1
  shift
  if [ $# -lt 3 ] || { [ "$2" != Y ] && [ "$2" != N ]; } || ! [[ "$3" =~ ^[1-9][0-9]*$ ]]; then
    echo "Запуск: $usage" >&2
    return 8
  fi
  if ! kv_prefix "$1.k"; then
    echo "Не найден ключ PrefixResFiles в файле $1.k" >&2
    return 8
  fi
}
