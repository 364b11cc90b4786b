#!/usr/bin/env bash
# Times `folioscope --batch` against its peers on one corpus of real PDFs, warm cache:
# exiftool (one process for all files), pdfinfo and pdftk-java (one process per file),
# /bin/true spawned once per file (the floor of any process-per-file design), and our own
# dump program alone in the same loop (to see where the batch's time goes).
# Then measures folioscope's peak memory at 1,000 and 10,000 files.
#
# usage: bench/peers/run.sh [options] [WORKDIR]
#   WORKDIR            corpus and outputs go here (default /tmp/folioscope-peers)
#   --bin DIR          folder holding folioscope and pdftk (default: build/bin of this checkout)
#   --files N          corpus size for the timings (default 1000)
#   --big N            corpus size for the second memory figure (default 10000; 0 skips it)
#   --runs R           timed rounds; best and median are reported (default 3)
#   --java-subset K    pdftk-java runs on the first K files only, scaled (default 100; 0 = all)
#   --max-mb M         skip source PDFs larger than M MB (default 20)
#   --diagnose         also print `strace -c -f` of one batch run
#
# The peer tools are installed here, for the benchmark only (they are no dependency of
# Folioscope): libimage-exiftool-perl poppler-utils pdftk-java time (and strace with
# --diagnose). Doc packages that ship PDFs are installed only when /usr/share/doc holds too
# few distinct PDFs.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
bin="$root/build/bin"
files=1000
big=10000
runs=3
java_subset=100
max_mb=20
diagnose=0
work=/tmp/folioscope-peers
min_distinct=400
doc_packages=(texlive-latex-recommended-doc texlive-metapost-doc)

while (($#)); do
    case $1 in
        --bin) bin=$2; shift 2 ;;
        --files) files=$2; shift 2 ;;
        --big) big=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --java-subset) java_subset=$2; shift 2 ;;
        --max-mb) max_mb=$2; shift 2 ;;
        --diagnose) diagnose=1; shift ;;
        -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) work=$1; shift ;;
    esac
done

folioscope="$bin/folioscope"
ourdump="$bin/pdftk"
for f in "$folioscope" "$ourdump"; do
    [[ -x $f ]] || { echo "missing $f: build it first (see bench/peers/README)" >&2; exit 2; }
done

log() { printf '%s\n' "$*" >&2; }

ensure_packages() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
    done
    ((${#missing[@]})) || return 0
    log "installing for the benchmark: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2 ||
        { apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}" >&2; }
}

peer_packages=(libimage-exiftool-perl poppler-utils pdftk-java time)
((diagnose)) && peer_packages+=(strace)
ensure_packages "${peer_packages[@]}"
javadump=$(readlink -f /usr/bin/pdftk.pdftk-java 2>/dev/null || command -v pdftk)

# --- corpus -------------------------------------------------------------------------------
# The pool holds each distinct source PDF once (real copies, so the corpus never links into
# /usr/share/doc); the corpora are hard links into the pool under copy-NN/<package path>, so
# many names cost no disk and the page cache holds one copy of each file.

candidate_count() {
    find /usr/share/doc \( -name '*.pdf' -o -name '*.pdf.gz' \) -type f -size -"$((max_mb * 1024))"k |
        wc -l
}

build_pool() {
    local pool=$1 src rel dest sum
    rm -rf "$pool.tmp"; mkdir -p "$pool.tmp"
    declare -A seen=()
    while IFS= read -r -d '' src; do
        rel=${src#/usr/share/doc/}
        dest="$pool.tmp/${rel%.gz}"
        mkdir -p "$(dirname "$dest")"
        if [[ $src == *.gz ]]; then
            gzip -dc -- "$src" > "$dest" 2>/dev/null || { rm -f "$dest"; continue; }
            if (($(stat -c %s "$dest") > max_mb * 1024 * 1024)); then rm -f "$dest"; continue; fi
        else
            cp -- "$src" "$dest"
        fi
        sum=$(sha256sum < "$dest"); sum=${sum%% *}
        if [[ $(head -c 5 "$dest") != '%PDF-' || -n ${seen[$sum]:-} ]]; then
            rm -f "$dest"; continue
        fi
        seen[$sum]=1
    done < <(find /usr/share/doc \( -name '*.pdf' -o -name '*.pdf.gz' \) -type f \
                  -size -"$((max_mb * 1024))"k -print0 | sort -z)
    find "$pool.tmp" -type d -empty -delete
    rm -rf "$pool"; mv "$pool.tmp" "$pool"
}

# make_corpus POOL DIR N: N hard links to the pool's files, pool order, copy after copy.
make_corpus() {
    local pool=$1 dir=$2 n=$3 made=0 copy=0 f
    local -a pooled
    mapfile -d '' -t pooled < <(cd "$pool" && find . -type f -name '*.pdf' -print0 | sort -z)
    ((${#pooled[@]})) || { log "no PDFs in $pool"; exit 1; }
    rm -rf "$dir"; mkdir -p "$dir"
    while ((made < n)); do
        for f in "${pooled[@]}"; do
            ((made < n)) || break
            f=${f#./}
            mkdir -p "$dir/$(printf 'copy-%02d' "$copy")/$(dirname "$f")"
            ln "$pool/$f" "$dir/$(printf 'copy-%02d' "$copy")/$f"
            made=$((made + 1))
        done
        copy=$((copy + 1))
    done
}

mkdir -p "$work"
if (($(candidate_count) < min_distinct)); then
    ensure_packages "${doc_packages[@]}"
fi
pool="$work/pool-${max_mb}mb"
if [[ ! -f $pool.stamp || $(cat "$pool.stamp") != "$(candidate_count)" ]]; then
    log "gathering distinct PDFs from /usr/share/doc into $pool"
    build_pool "$pool"
    candidate_count > "$pool.stamp"
fi
distinct=$(find "$pool" -type f -name '*.pdf' | wc -l)
pool_mb=$(du -sm "$pool" | cut -f1)
corpus="$work/corpus-$files"
make_corpus "$pool" "$corpus" "$files"
mapfile -d '' -t corpus_files < <(find "$corpus" -type f -name '*.pdf' -print0 | sort -z)
nfiles=${#corpus_files[@]}
folders=$(find "$corpus" -type d | wc -l)
log "corpus: $nfiles files ($distinct distinct, $pool_mb MB) in $folders folders under $corpus"

# Warm cache: read every file once.
cat "${corpus_files[@]}" > /dev/null

# --- the contenders -----------------------------------------------------------------------
out="$work/out"; mkdir -p "$out"
java_n=$nfiles
((java_subset > 0 && java_subset < nfiles)) && java_n=$java_subset
java_files=("${corpus_files[@]:0:java_n}")

run_folioscope() { "$folioscope" --batch "$corpus" > "$out/folioscope.txt" 2> "$out/folioscope.err" || (($? == 1)); }
run_exiftool() {
    exiftool -q -q -csv -r -ext pdf -PDF:Title -PDF:Author -PDF:Subject -PDF:Keywords \
        -PDF:Producer -PDF:Creator -PDF:PageCount -PDF:PDFVersion -FileModifyDate \
        -FileCreateDate -FileAccessDate "$corpus" > "$out/exiftool.csv" 2> "$out/exiftool.err" || true
}
run_pdfinfo() { local f; for f in "${corpus_files[@]}"; do pdfinfo "$f" > /dev/null 2>&1 || true; done; }
run_java() {
    local f
    for f in "${java_files[@]}"; do "$javadump" "$f" dump_data_utf8 output - > /dev/null 2>&1 || true; done
}
run_ourdump() {
    local f
    for f in "${corpus_files[@]}"; do "$ourdump" "$f" dump_data_utf8 output - > /dev/null 2>&1 || true; done
}
run_true() { local f; for f in "${corpus_files[@]}"; do /bin/true "$f"; done; }

names=(folioscope exiftool pdfinfo java ourdump true)
declare -A label=(
    [folioscope]='`folioscope --batch` (all eleven properties)'
    [exiftool]='`exiftool -csv -r` (one process)'
    [pdfinfo]='`pdfinfo` loop, one process per file'
    [java]="\`pdftk\` (pdftk-java) \`dump_data_utf8\` loop, one process per file"
    [ourdump]='`build/bin/pdftk` (our dump program) loop, one process per file'
    [true]='`/bin/true` loop, one process per file (floor)'
)
declare -A count=([folioscope]=$nfiles [exiftool]=$nfiles [pdfinfo]=$nfiles [java]=$java_n
                  [ourdump]=$nfiles [true]=$nfiles)
declare -A times=()
loads=()

now() { echo "${EPOCHREALTIME/,/.}"; }
for ((r = 1; r <= runs; r++)); do
    loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
    for n in "${names[@]}"; do
        t0=$(now); "run_$n"; t1=$(now)
        times[$n]+="$(echo "$t1 - $t0" | bc -l) "
        log "round $r/$runs: $n $(echo "$t1 - $t0" | bc -l | xargs printf '%.2f') s"
    done
done
loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")

best() { tr ' ' '\n' <<< "$1" | sed '/^$/d' | sort -g | head -1; }
median() {
    local -a v; mapfile -t v < <(tr ' ' '\n' <<< "$1" | sed '/^$/d' | sort -g)
    local k=${#v[@]}
    if ((k % 2)); then echo "${v[k / 2]}"; else echo "(${v[k / 2 - 1]} + ${v[k / 2]}) / 2" | bc -l; fi
}
fmt() { printf "%.${2:-1}f" "$1"; }

# Per-file seconds (median) of each, to compare against folioscope's.
declare -A per_file=()
for n in "${names[@]}"; do
    per_file[$n]=$(echo "$(median "${times[$n]}") / ${count[$n]}" | bc -l)
done

rows_read=$(($(wc -l < "$out/folioscope.txt") - 1))
exif_rows=$(($(wc -l < "$out/exiftool.csv") - 1))

echo "## Folioscope batch mode against its peers"
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//');" \
     "Debian $(cat /etc/debian_version); $(uname -r)."
echo "Corpus: $nfiles PDFs ($distinct distinct, $pool_mb MB for the distinct ones, from Debian" \
     "-doc packages, files over $max_mb MB skipped) in $folders folders, warm cache." \
     "$runs rounds, tools interleaved; load average (1/5/15 min) at each round's start and at" \
     "the end: ${loads[*]/%/;}"
echo
echo "| Tool | files | best s | median s | files/s (median) | time per file vs folioscope --batch |"
echo "|---|---:|---:|---:|---:|---:|"
for n in "${names[@]}"; do
    b=$(best "${times[$n]}"); m=$(median "${times[$n]}")
    rate=$(echo "${count[$n]} / $m" | bc -l)
    ratio=$(echo "${per_file[$n]} / ${per_file[folioscope]}" | bc -l)
    note=""
    [[ $n == java && $java_n != "$nfiles" ]] &&
        note=" *(timed on the first $java_n files; $nfiles would take ~$(fmt "$(echo "${per_file[java]} * $nfiles" | bc -l)" 0) s)*"
    echo "| ${label[$n]}$note | ${count[$n]} | $(fmt "$b" 2) | $(fmt "$m" 2) | $(fmt "$rate") | $(fmt "$ratio" 2)x |"
done
echo
echo "Rows written: folioscope $rows_read, exiftool $exif_rows (of $nfiles files)." \
     "exiftool has no FileCreateDate on Linux (it reports that tag on Windows and macOS only)."

vs_exif=$(echo "${per_file[exiftool]} / ${per_file[folioscope]}" | bc -l)
vs_floor=$(echo "${per_file[folioscope]} / ${per_file[true]}" | bc -l)
echo
echo "- faster than exiftool: $( (($(echo "$vs_exif > 1" | bc -l))) && echo yes || echo NO )" \
     "(exiftool takes $(fmt "$vs_exif" 2)x folioscope's time)"
echo "- within 3x of the /bin/true loop: $( (($(echo "$vs_floor <= 3" | bc -l))) && echo yes || echo NO )" \
     "(folioscope takes $(fmt "$vs_floor" 2)x the floor's time)"

# --- memory -------------------------------------------------------------------------------
peak_kb() {
    /usr/bin/time -v -o "$out/time-$2.txt" "$folioscope" --batch "$1" > /dev/null 2>&1 || true
    awk -F': ' '/Maximum resident set size/ {print $2}' "$out/time-$2.txt"
}
wall_s() { awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$out/time-$1.txt"; }
echo
echo "Peak memory of \`folioscope --batch\` (GNU time, maximum resident set size; this is the" \
     "largest of folioscope and the dump processes it waited for):"
echo
echo "| files | peak RSS MB | wall (m:ss) |"
echo "|---:|---:|---:|"
kb=$(peak_kb "$corpus" small)
echo "| $nfiles | $(fmt "$(echo "$kb / 1024" | bc -l)") | $(wall_s small) |"
if ((big > 0)); then
    bigcorpus="$work/corpus-$big"
    make_corpus "$pool" "$bigcorpus" "$big"
    find "$bigcorpus" -type f -exec cat {} + > /dev/null
    kb=$(peak_kb "$bigcorpus" big)
    echo "| $big | $(fmt "$(echo "$kb / 1024" | bc -l)") | $(wall_s big) |"
fi

if ((diagnose)); then
    echo
    echo "\`strace -c -f\` of one \`folioscope --batch\` run over the $nfiles files:"
    echo
    echo '```'
    strace -c -f -o "$out/strace.txt" "$folioscope" --batch "$corpus" > /dev/null 2>&1 || true
    head -25 "$out/strace.txt"
    echo '```'
fi
