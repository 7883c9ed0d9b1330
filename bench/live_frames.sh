#!/usr/bin/env bash
# Live frame measurement of the saver engine on a virtual X screen, side by side with a GL slide
# show program showing the same pictures at the same pace, when one is given.
# frame_counter counts a frame each time the drawing covers the window once, in whichever window
# the program draws (its own or the root window).
#
#   bench/live_frames.sh ENGINE FRAME_COUNTER [SECONDS] [WxH ...]
#
# ENGINE: a built ZANTO.SCR; FRAME_COUNTER: the bench's frame_counter. For every screen size
# (default 1920x1080 3840x2160) each program runs SECONDS (default 30) under xvfb-run while
# frame_counter counts the frames the X server receives. Four screen-sized pictures, each change
# takes 2 s and each picture then stands 3 s. The engine runs three times: still pictures with
# random transitions, the same with the same pictures as the JPEG files they were made from instead
# of bitmaps, and the bitmaps with pan and zoom and the pictures' names as captions (PanZoomJpeg: the
# same with the JPEG files, as a saver picked from photos now keeps them). Printed per run:
# frames a second in each burst of frames (a window's first frames, before its first picture, left
# out), the spread of the gaps between frames, frames a second in the transitions and while the
# pictures stand (the engine's own runs, by its timetable), processor time of the process (user +
# system, from /proc) and its peak resident memory in full-screen frames.
# VARIANTS: the engine's runs to make, of "Random RandomJpeg PanZoom PanZoomJpeg" (the default: the
# first three).
# RATIOS: the desktop scales each engine run is made at, of "1" (none), "2" (QT_SCALE_FACTOR=2) and
# "dpi192" (Xft.dpi: 192 in the X server's resources, as a scaled 4K desktop sets it); default "1 2".
# GL_SLIDESHOW: path of the comparison program (it reads the pictures through its own image
# settings, which this script writes into a private HOME); unset or missing: left out. It runs full
# screen in the root window (-root), as a saver daemon runs it, with its pan and zoom, cross-fades
# and titles on, at up to 60 frames a second, and with its frame-rate cutoff off (--cutoff 0), so
# that on a loaded machine it does not turn its fades and pan off. Its processor time includes that
# of the programs it starts to read the pictures (ended ones and those still running).
# At the end a table gives each run's processor time and memory side by side, and one gives, for each
# kind of change of the engine's still shows (Random, RandomJpeg), its first change and the later ones
# apart: frames a second, the longest gap between two frames, and the pace the engine chose.
set -euo pipefail

engine=$(realpath "$1")
counter=$(realpath "$2")
seconds=${3:-30}
shift $(($# < 3 ? $# : 3))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)
slideshow=${GL_SLIDESHOW:-}
command -v convert >/dev/null || { echo "live_frames.sh: needs ImageMagick's convert" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs one program in its own virtual screen for the show length; writes frames and figures.
# RATIO (of RATIOS) sets the desktop's scale for the run.
run_one() { # name size command...
    local name=$1 size=$2
    shift 2
    xvfb-run -a -s "-screen 0 ${size}x24 -noreset" bash -c '
        out=$1 seconds=$2 counter=$3 ratio=$4
        shift 4
        case $ratio in
            1) ;;
            dpi*) echo "Xft.dpi: ${ratio#dpi}" | xrdb -nocpp -merge ;;
            *) export QT_SCALE_FACTOR=$ratio ;;
        esac
        # Processor ticks of a process and of its children: those it waited for and those running.
        tree_ticks() {
            local stat ticks child
            read -r -a stat <"/proc/$1/stat" || { echo 0; return; }
            # Fields after the command name: utime, stime, cutime, cstime are the 14th to 17th.
            ticks=$((stat[13] + stat[14] + stat[15] + stat[16]))
            for child in $(cat /proc/$1/task/*/children 2>/dev/null); do
                ticks=$((ticks + $(tree_ticks "$child")))
            done
            echo "$ticks"
        }
        "$counter" "$((seconds + 2))" >"$out.frames" &
        counter_pid=$!
        sleep 1
        # The engine tells each change'"'"'s kind and pace on its error output.
        ZANTO_SCR_LOG_CHANGES=1 "$@" >/dev/null 2>"$out.log" &
        pid=$!
        sleep "$seconds"
        echo "$(( $(tree_ticks "$pid") * 1000 / $(getconf CLK_TCK) ))" >"$out.cpu_ms"
        grep VmHWM "/proc/$pid/status" | tr -dc 0-9 >"$out.hwm_kb"
        pkill -P "$pid" 2>/dev/null || true
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        wait "$counter_pid" || true
    ' bash "$work/$name" "$seconds" "$counter" "${RATIO:-1}" "$@"
}

report() { # name size [timetable: change seconds, stand seconds]
    python3 - "$work/$1" "$2" "$seconds" "${3:-}" <<'PY'
import sys, statistics
base, size, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
timetable = [float(v) for v in sys.argv[4].split()] if sys.argv[4] else []
w, h = (int(v) for v in size.split("x"))
frames = {}
for line in open(base + ".frames"):
    window, at = line.split()
    frames.setdefault(window, []).append(float(at))
times = max(frames.values(), key=len) if frames else []
# A window's first few frames (black, drawn while its first picture is read) come before a pause and
# belong to no transition: left out, so they do not lower the first transition's figures.
pauses = [i for i in range(1, min(len(times), 10)) if times[i] - times[i - 1] > 0.05]
if pauses:
    times = times[pauses[-1]:]
# A burst: frames less than a quarter second apart; one burst a transition (or the whole run).
bursts, current = [], []
for t in times:
    if current and t - current[-1] > 0.25:
        bursts.append(current)
        current = []
    current.append(t)
if current:
    bursts.append(current)
bursts = [b for b in bursts if len(b) >= 10]
cpu_ms = int(open(base + ".cpu_ms").read())
hwm_frames = int(open(base + ".hwm_kb").read() or 0) * 1024 / (w * h * 4)
name = base.rsplit("/", 1)[1]
fps_list = []
# How many gaps last about n refresh intervals of 60 Hz (the virtual screen's rate).
def steps(gaps, n):
    return sum(1 for g in gaps if round(g / (1000 / 60)) == n)
for b in bursts:
    gaps = [(b2 - b1) * 1000 for b1, b2 in zip(b, b[1:])]
    fps = (len(b) - 1) / (b[-1] - b[0])
    fps_list.append(fps)
    print(f"{name:26} {size:10} burst {b[-1]-b[0]:6.2f} s {fps:6.1f} fps  gaps ms: "
          f"median {statistics.median(gaps):5.1f} sd {statistics.pstdev(gaps):5.2f} "
          f"p5 {sorted(gaps)[len(gaps)//20]:5.1f} p95 {sorted(gaps)[len(gaps)*19//20]:5.1f} max {max(gaps):6.1f}  "
          f"refreshes 1/2/more: {steps(gaps, 1)}/{steps(gaps, 2)}/{len(gaps) - steps(gaps, 1) - steps(gaps, 2)}")
# By the timetable, from the first frame of the first change: frames in changes and while standing.
phases = ""
if timetable and times:
    change, stand = timetable
    start, counts, spans = times[0], [0, 0], [0.0, 0.0]
    end = times[-1]
    t = start
    while t < end:
        spans[0] += min(change, end - t)
        spans[1] += max(0.0, min(stand, end - t - change))
        t += change + stand
    for at in times:
        counts[0 if (at - start) % (change + stand) < change else 1] += 1
    phases = " ".join(f"{what}_fps {n / s:.1f}" for what, n, s in zip(("change", "standing"), counts, spans) if s > 0)
# The engine's changes in order, as it told them ("change KIND at MS ms, full rate"), beside the
# bursts of frames: one burst a change in a still show.
changes = []
try:
    changes = [line.split() for line in open(base + ".log") if line.startswith("change ")]
except OSError:
    pass
if changes and "PanZoom" not in name:
    if len(changes) < len(bursts):
        print(f"{name:26} {size:10} the engine told {len(changes)} changes for {len(bursts)} bursts: kinds left out")
    else:
        seen = set()
        with open(base.rsplit("/", 1)[0] + "/kinds", "a") as kinds:
            for change, b in zip(changes, bursts):
                kind, pace = change[1], change[5]
                gaps = [(b2 - b1) * 1000 for b1, b2 in zip(b, b[1:])]
                which = "later" if kind in seen else "first"
                seen.add(kind)
                kinds.write(f"{name} {size} {kind} {which} {(len(b) - 1) / (b[-1] - b[0]):.1f} {max(gaps):.1f} {pace}\n")
with open(base.rsplit("/", 1)[0] + "/table", "a") as table:
    table.write(f"{name:26} {size:10} {cpu_ms / seconds / 10:7.1f} % {hwm_frames:6.2f} frames\n")
print(f"{name:26} {size:10} SUMMARY frames {len(times)} bursts {len(bursts)} {phases} "
      f"min_fps {min(fps_list) if fps_list else 0:.1f} cpu {cpu_ms} ms over {seconds:.0f} s "
      f"({cpu_ms / seconds / 10:.1f} %) peak_rss {hwm_frames:.2f} frames")
PY
}

for size in "${sizes[@]}"; do
    pictures=$work/pictures-$size
    mkdir -p "$pictures"
    for i in 1 2 3 4; do
        convert -size "$size" "plasma:fractal" -seed "$i" -swirl $((i * 90)) "$pictures/P$i.jpg"
    done
    for variant in ${VARIANTS:-Random RandomJpeg PanZoom}; do
      for ratio in ${RATIOS:-1 2}; do
        saver=$work/saver-$size-$variant
        mkdir -p "$saver/ZANTO"
        cp "$engine" "$saver/ZANTO.SCR"
        seq="[INDEX]\r\nItems=1\r\n01=All\r\nSpeed=3\r\n[All]\r\nItems=4\r\nEffect=Random|8|1\r\n"
        [[ $variant == PanZoom* ]] && seq+="Motion=PanZoom\r\nCaption=Name\r\n"
        for i in 1 2 3 4; do
            if [[ $variant == *Jpeg ]]; then
                cp "$pictures/P$i.jpg" "$saver/ZANTO/P$i.JPG"
                seq+="0$i=P$i.JPG\r\n"
            else
                convert "$pictures/P$i.jpg" -type truecolor "BMP3:$saver/ZANTO/P$i.BMP"
                seq+="0$i=P$i.BMP\r\n"
            fi
        done
        printf "$seq" >"$saver/ZANTO/ZANTO.SEQ"
        RATIO=$ratio run_one "engine-$variant-x$ratio" "$size" "$saver/ZANTO.SCR"
        report "engine-$variant-x$ratio" "$size" "2 3"
      done
    done
    if [ -n "$slideshow" ] && [ -x "$slideshow" ]; then
        home=$work/home-$size
        mkdir -p "$home"
        printf 'imageDirectory:\t%s\ngrabDesktopImages:\tFalse\nchooseRandomImages:\tTrue\n' "$pictures" \
            >"$home/.xscreensaver"
        HOME=$home run_one "glslideshow" "$size" "$slideshow" -root --duration 5 --pan 5 --fade 2 --zoom 75 \
            --titles --delay 16667 --cutoff 0
        report "glslideshow" "$size"
    fi
done
echo
echo "run                        screen     processor   peak memory (full-screen frames)"
cat "$work/table"
if [ -s "$work/kinds" ]; then
    echo
    python3 - "$work/kinds" <<'PY'
import sys
rows = {}
for line in open(sys.argv[1]):
    name, size, kind, which, fps, gap, pace = line.split()
    rows.setdefault((name, size, kind), {}).setdefault(which, []).append((float(fps), float(gap), pace))
print(f"{'run':26} {'screen':10} {'change':9} {'first: fps  longest gap ms  pace':36} later: changes  fps (lowest)  longest gap ms  paces")
for (name, size, kind), got in sorted(rows.items()):
    first = got.get("first", [])
    later = got.get("later", [])
    text = f"{first[0][0]:6.1f} {first[0][1]:14.1f}  {first[0][2]:4}" if first else "-"
    more = (f"{len(later):7} {min(f for f, _, _ in later):13.1f} {max(g for _, g, _ in later):15.1f}  "
            f"{'/'.join(sorted(set(p for _, _, p in later)))}") if later else "-"
    print(f"{name:26} {size:10} {kind:9} {text:36} {more}")
PY
fi
