#!/usr/bin/env bash
# Times `folioscope --batch` against its peers on corpora of real PDFs, warm cache:
# exiftool (one process for all files), pdfinfo and pdftk-java (one process per file),
# /bin/true spawned once per file (the floor of any process-per-file design), our own
# dump program alone in the same loop (to see where the batch's time goes), and an
# in-process qpdf reader of the same properties on two threads (the limit).
# Each corpus size gets a table of its own, with the goals checked below it.
# Then measures folioscope's peak memory at each timed size and at --big files.
#
# usage: bench/peers/run.sh [options] [WORKDIR]
#   WORKDIR            corpus and outputs go here (default /tmp/folioscope-peers)
#   --bin DIR          folder holding folioscope and pdftk (default: build/bin of this checkout)
#   --reader PATH      the qpdf reader (default: DIR/../bench/qpdf_peer_reader)
#   --files LIST       corpus sizes for the timings, comma-separated (default 1000,10000)
#   --big LIST         further sizes for the memory table only, `--format jsonl`,
#                      comma-separated (default 100000; 0 skips them)
#   --runs R           timed rounds per size; best and median are reported (default 3)
#   --loop-subset K    the pdfinfo, dump program and /bin/true loops run on the first K files
#                      only, scaled (default 1000; 0 = all)
#   --java-subset K    pdftk-java runs on the first K files only, scaled (default 100; 0 = all)
#   --check K          the reader's page counts and titles are compared with folioscope's
#                      for the first K files of each size (default 1000)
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
reader=""
sizes=1000,10000
big=100000
runs=3
loop_subset=1000
java_subset=100
check=1000
max_mb=20
diagnose=0
work=/tmp/folioscope-peers
min_distinct=400
doc_packages=(texlive-latex-recommended-doc texlive-metapost-doc)
# Goals: files per second against exiftool's, time against the reader's, peak memory of the
# largest `--format jsonl` run.
goal_exiftool=15
goal_reader=1.1
goal_memory_mb=64

while (($#)); do
    case $1 in
        --bin) bin=$2; shift 2 ;;
        --reader) reader=$2; shift 2 ;;
        --files) sizes=$2; shift 2 ;;
        --big) big=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --loop-subset) loop_subset=$2; shift 2 ;;
        --java-subset) java_subset=$2; shift 2 ;;
        --check) check=$2; shift 2 ;;
        --max-mb) max_mb=$2; shift 2 ;;
        --diagnose) diagnose=1; shift ;;
        -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) work=$1; shift ;;
    esac
done

number_list() {
    local -a v; local x
    IFS=, read -r -a v <<< "$1"
    for x in "${v[@]}"; do
        [[ $x =~ ^[0-9]+$ ]] || { echo "not a list of numbers: $1" >&2; exit 2; }
        ((x > 0)) && echo "$x"
    done
    return 0
}
mapfile -t timed_sizes < <(number_list "$sizes")
mapfile -t big_sizes < <(number_list "$big")
((${#timed_sizes[@]})) || { echo "--files needs at least one size" >&2; exit 2; }

folioscope="$bin/folioscope"
ourdump="$bin/pdftk"
[[ -n $reader ]] || reader="$bin/../bench/qpdf_peer_reader"
for f in "$folioscope" "$ourdump" "$bin/folioscope-details" "$reader"; do
    [[ -x $f ]] || { echo "missing $f: build it first (see bench/peers/README)" >&2; exit 2; }
done
command -v python3 > /dev/null || { echo "needs python3" >&2; exit 2; }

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

# make_corpus POOL DIR N: N hard links to the pool's files, pool order, copy after copy;
# whole copies with `cp -al`, the last one file by file. DIR.list lists the files, sorted.
# A corpus made from the same pool is kept.
make_corpus() {
    local pool=$1 dir=$2 n=$3 made=0 copy=0 f stamp
    stamp="$n $(cat "$pool.stamp") $(stat -c %Y "$pool")"
    [[ -f $dir.stamp && $(cat "$dir.stamp") == "$stamp" ]] && return 0
    local -a pooled
    mapfile -d '' -t pooled < <(cd "$pool" && find . -type f -name '*.pdf' -print0 | sort -z)
    ((${#pooled[@]})) || { log "no PDFs in $pool"; exit 1; }
    rm -rf "$dir" "$dir.stamp"; mkdir -p "$dir"
    while ((made + ${#pooled[@]} <= n)); do
        cp -al "$pool" "$dir/$(printf 'copy-%02d' "$copy")"
        made=$((made + ${#pooled[@]})); copy=$((copy + 1))
    done
    for f in "${pooled[@]}"; do
        ((made < n)) || break
        f=${f#./}
        mkdir -p "$dir/$(printf 'copy-%02d' "$copy")/$(dirname "$f")"
        ln "$pool/$f" "$dir/$(printf 'copy-%02d' "$copy")/$f"
        made=$((made + 1))
    done
    find "$dir" -type f -name '*.pdf' -print0 | sort -z | tr '\0' '\n' > "$dir.list"
    echo "$stamp" > "$dir.stamp"
}

# warm_corpus DIR: reads every file through its links, so names and contents are cached.
warm_corpus() { tr '\n' '\0' < "$1.list" | xargs -0 cat > /dev/null; }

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
out="$work/out"; mkdir -p "$out"

# Warm cache: read every file of the pool once (the corpora are links to them).
find "$pool" -type f -name '*.pdf' -exec cat {} + > /dev/null

best() { tr ' ' '\n' <<< "$1" | sed '/^$/d' | sort -g | head -1; }
median() {
    local -a v; mapfile -t v < <(tr ' ' '\n' <<< "$1" | sed '/^$/d' | sort -g)
    local k=${#v[@]}
    if ((k % 2)); then echo "${v[k / 2]}"; else echo "(${v[k / 2 - 1]} + ${v[k / 2]}) / 2" | bc -l; fi
}
fmt() { printf "%.${2:-1}f" "$1"; }
calc() { echo "$1" | bc -l; }
met() { (($(calc "$1"))) && echo met || echo "NOT MET"; }
now() { echo "${EPOCHREALTIME/,/.}"; }
thousands() { sed ':a; s/\B[0-9]\{3\}\>/,&/; ta' <<< "$1"; }

echo "## Folioscope batch mode against its peers"
echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'); $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//');" \
     "Debian $(cat /etc/debian_version); $(uname -r)."
echo "Corpora: hard links to $distinct distinct PDFs ($pool_mb MB, from Debian -doc packages," \
     "files over $max_mb MB skipped), copy after copy, warm cache. Rounds per size: $runs; each" \
     "round runs every contender once, in turn."

# --- the contenders -----------------------------------------------------------------------
run_folioscope() { "$folioscope" --batch "$corpus" > "$out/folioscope-$nfiles.txt" 2> "$out/folioscope-$nfiles.err" || (($? == 1)); }
run_reader() {
    "$reader" --threads 2 --files-from "$corpus.list" > "$out/reader-$nfiles.txt" 2> "$out/reader-$nfiles.err" || (($? == 1))
}
run_exiftool() {
    exiftool -q -q -csv -r -ext pdf -PDF:Title -PDF:Author -PDF:Subject -PDF:Keywords \
        -PDF:Producer -PDF:Creator -PDF:PageCount -PDF:PDFVersion -FileModifyDate \
        -FileCreateDate -FileAccessDate "$corpus" > "$out/exiftool-$nfiles.csv" 2> "$out/exiftool-$nfiles.err" || true
}
run_pdfinfo() { local f; for f in "${loop_files[@]}"; do pdfinfo "$f" > /dev/null 2>&1 || true; done; }
run_java() {
    local f
    for f in "${java_files[@]}"; do "$javadump" "$f" dump_data_utf8 output - > /dev/null 2>&1 || true; done
}
run_ourdump() {
    local f
    for f in "${loop_files[@]}"; do "$ourdump" "$f" dump_data_utf8 output - > /dev/null 2>&1 || true; done
}
run_true() { local f; for f in "${loop_files[@]}"; do /bin/true "$f"; done; }

names=(folioscope reader exiftool pdfinfo java ourdump true)
declare -A label=(
    [folioscope]='`folioscope --batch` (all eleven properties, walks the folder)'
    [reader]='in-process qpdf reader, 2 threads (the limit; given the list of files)'
    [exiftool]='`exiftool -csv -r` (one process)'
    [pdfinfo]='`pdfinfo` loop, one process per file'
    [java]="\`pdftk\` (pdftk-java) \`dump_data_utf8\` loop, one process per file"
    [ourdump]='`build/bin/pdftk` (our dump program) loop, one process per file'
    [true]='`/bin/true` loop, one process per file (floor)'
)

# time_size N: the timings, the table and the goals for a corpus of N files.
time_size() {
    local n=$1 r name t0 t1 b m rate ratio note
    corpus="$work/corpus-$n"
    make_corpus "$pool" "$corpus" "$n"
    warm_corpus "$corpus"
    mapfile -t corpus_files < "$corpus.list"
    nfiles=${#corpus_files[@]}
    local folders; folders=$(find "$corpus" -type d | wc -l)
    log "corpus: $nfiles files in $folders folders under $corpus"
    local loop_n=$nfiles java_n=$nfiles
    ((loop_subset > 0 && loop_subset < nfiles)) && loop_n=$loop_subset
    ((java_subset > 0 && java_subset < nfiles)) && java_n=$java_subset
    loop_files=("${corpus_files[@]:0:loop_n}")
    java_files=("${corpus_files[@]:0:java_n}")
    local -A count=([folioscope]=$nfiles [reader]=$nfiles [exiftool]=$nfiles [pdfinfo]=$loop_n
                    [java]=$java_n [ourdump]=$loop_n [true]=$loop_n)
    local -A times=() per_file=()
    local -a loads=()

    for ((r = 1; r <= runs; r++)); do
        loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
        for name in "${names[@]}"; do
            t0=$(now); "run_$name"; t1=$(now)
            times[$name]+="$(calc "$t1 - $t0") "
            log "$nfiles files, round $r/$runs: $name $(fmt "$(calc "$t1 - $t0")" 2) s"
        done
    done
    loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
    for name in "${names[@]}"; do
        per_file[$name]=$(calc "$(median "${times[$name]}") / ${count[$name]}")
    done

    echo
    echo "### $(thousands "$nfiles") files"
    echo
    echo "$nfiles PDFs in $folders folders. Load average (1/5/15 min) at each round's start and" \
         "at the end: ${loads[*]/%/;}"
    echo
    echo "| Tool | files | best s | median s | files/s (median) | time per file vs folioscope --batch |"
    echo "|---|---:|---:|---:|---:|---:|"
    for name in "${names[@]}"; do
        b=$(best "${times[$name]}"); m=$(median "${times[$name]}")
        rate=$(calc "${count[$name]} / $m")
        ratio=$(calc "${per_file[$name]} / ${per_file[folioscope]}")
        note=""
        ((count[$name] != nfiles)) &&
            note=" *(timed on the first ${count[$name]} files; $nfiles would take ~$(fmt "$(calc "${per_file[$name]} * $nfiles")" 0) s)*"
        echo "| ${label[$name]}$note | ${count[$name]} | $(fmt "$b" 2) | $(fmt "$m" 2) | $(fmt "$rate") | $(fmt "$ratio" 2)x |"
    done

    local rows_read exif_rows reader_rows
    rows_read=$(($(wc -l < "$out/folioscope-$nfiles.txt") - 1))
    exif_rows=$(($(wc -l < "$out/exiftool-$nfiles.csv") - 1))
    reader_rows=$(awk -F'\t' 'NF == 11' "$out/reader-$nfiles.txt" | wc -l)
    echo
    echo "Rows written: folioscope $rows_read, exiftool $exif_rows, the qpdf reader $reader_rows read" \
         "(of $nfiles files). exiftool has no FileCreateDate on Linux (it reports that tag on" \
         "Windows and macOS only)."

    local vs_exif vs_reader vs_floor
    vs_exif=$(calc "${per_file[exiftool]} / ${per_file[folioscope]}")
    vs_reader=$(calc "${per_file[folioscope]} / ${per_file[reader]}")
    vs_floor=$(calc "${per_file[folioscope]} / ${per_file[true]}")
    echo
    echo "- folioscope files/s vs exiftool: $(fmt "$vs_exif")x (goal ≥ ${goal_exiftool}x):" \
         "$(met "$vs_exif >= $goal_exiftool")"
    echo "- folioscope time vs the qpdf reader: $(fmt "$vs_reader")x (goal ≤ ${goal_reader}x):" \
         "$(met "$vs_reader <= $goal_reader")"
    echo "- within 3x of the /bin/true loop: $( (($(calc "$vs_floor <= 3"))) && echo yes || echo NO )" \
         "(folioscope takes $(fmt "$vs_floor" 2)x the floor's time)"

    # The reader must read what folioscope reads, or its speed means nothing.
    if ((check > 0)); then
        local k=$((check < nfiles ? check : nfiles)) result
        head -n "$k" "$corpus.list" > "$out/check-$nfiles.list"
        "$folioscope" --batch --format jsonl --properties "Title,Number Of Pages" \
            --files-from "$out/check-$nfiles.list" > "$out/check-$nfiles.jsonl" 2> /dev/null || (($? == 1))
        result=$(python3 "$here/reader_check.py" "$out/reader-$nfiles.txt" "$out/check-$nfiles.jsonl" \
            "$k" "$out/check-$nfiles.differences")
        local files differ pages titles no_info trimmed reader_failed ours_failed missing
        read -r files differ pages titles no_info trimmed reader_failed ours_failed missing <<< "$result"
        echo "- the qpdf reader against folioscope \`--format jsonl\`, first $files files:" \
             "**$differ differ** in page count or title, or were read by one of the two only" \
             "($pages in page count; $titles in title, $no_info of them where the information" \
             "dictionary has no title and folioscope shows the XMP one; the reader failed on" \
             "$reader_failed, folioscope on $ours_failed; $missing missing). Not counted: $trimmed" \
             "titles equal once trimmed of surrounding spaces, as folioscope shows them." \
             "$( ((differ)) && echo "Listed in $out/check-$nfiles.differences.")"
    fi
}

for size in "${timed_sizes[@]}"; do
    time_size "$size"
done
first_corpus="$work/corpus-${timed_sizes[0]}"

# --- memory -------------------------------------------------------------------------------
# GNU time's figure is the maximum resident set size of the largest single process among
# folioscope and every descendant that was waited for (Linux keeps the largest, not a sum).
# tree_peak.py watches the descendants while they run, the long-lived file details helpers
# among them, and gives the largest it saw and the most they held together.
# measure_memory N FORMAT: one table row.
measure_memory() {
    local n=$1 format=$2 dir="$work/corpus-$1" tag="$1-$2" tpid spid time_kb largest name together procs
    make_corpus "$pool" "$dir" "$n"
    warm_corpus "$dir"
    /usr/bin/time -v -o "$out/time-$tag.txt" "$folioscope" --batch --format "$format" "$dir" \
        > "$out/memory-$tag.out" 2> "$out/memory-$tag.err" &
    tpid=$!
    python3 "$here/tree_peak.py" "$tpid" 0.2 > "$out/tree-$tag.txt" &
    spid=$!
    wait "$tpid" || true
    wait "$spid" || true
    time_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$out/time-$tag.txt")
    read -r largest name together procs < "$out/tree-$tag.txt" || true
    : "${time_kb:=0}" "${largest:=0}" "${name:=-}" "${together:=0}" "${procs:=0}"
    local peak=$((largest > time_kb ? largest : time_kb))
    peak_mb[$tag]=$(calc "$peak / 1024")
    echo "| $n | $format | $(fmt "$(calc "$time_kb / 1024")") | $(fmt "$(calc "$largest / 1024")") ($name) |" \
         "$(fmt "$(calc "$together / 1024")") | $procs | $(wc -l < "$out/memory-$tag.out") |" \
         "$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$out/time-$tag.txt") |"
}

declare -A peak_mb=()
echo
echo "### Peak memory of \`folioscope --batch\`"
echo
echo "GNU time's maximum resident set size: the largest single process among folioscope and" \
     "the processes it waited for (the dump programs and the file details helpers). Sampled" \
     "every 0.2 s from /proc while the run lasts: the largest VmHWM of any one descendant" \
     "(its program named) and the most the descendants held at once (the sum of their proportional set sizes, Pss, which counts shared pages such as the libraries once)."
echo
echo "| files | format | GNU time max RSS MB | largest descendant MB (sampled) | all together, Pss MB (sampled) | processes seen | lines out | wall (m:ss) |"
echo "|---:|---|---:|---:|---:|---:|---:|---:|"
for size in "${timed_sizes[@]}"; do
    measure_memory "$size" text
    measure_memory "$size" jsonl
done
for size in "${big_sizes[@]}"; do
    measure_memory "$size" jsonl
done
largest_jsonl=$(printf '%s\n' "${timed_sizes[@]}" "${big_sizes[@]}" | sort -n | tail -1)
echo
echo "- peak memory at $(thousands "$largest_jsonl") files, \`--format jsonl\`, the larger of" \
     "GNU time's and the sampled figure: $(fmt "${peak_mb[$largest_jsonl-jsonl]}") MB (goal < $goal_memory_mb MB" \
     "at 100,000 files): $(met "${peak_mb[$largest_jsonl-jsonl]} < $goal_memory_mb")" \
     "$( ((largest_jsonl != 100000)) && echo "*(measured at $(thousands "$largest_jsonl") files, not 100,000)*")"

if ((diagnose)); then
    echo
    echo "\`strace -c -f\` of one \`folioscope --batch\` run over the ${timed_sizes[0]} files:"
    echo
    echo '```'
    strace -c -f -o "$out/strace.txt" "$folioscope" --batch "$first_corpus" > /dev/null 2>&1 || true
    head -25 "$out/strace.txt"
    echo '```'
fi
