#!/usr/bin/env bash
# Makes the demo's video and sound with ffmpeg's own test sources: a short video with a tone for
# the courseware and the class board's video card, and a short melody for the courseware.
set -euo pipefail
out=$1
mkdir -p "$out/courseware/科学" "$out/courseware/音乐" "$out/board"
video() {
  ffmpeg -nostdin -y -loglevel error \
    -f lavfi -i "testsrc2=size=$2:rate=25:duration=$3" \
    -f lavfi -i "sine=frequency=$4:sample_rate=44100:duration=$3" \
    -vf "drawbox=x=0:y=ih-ih/6:w=iw:h=ih/6:color=0x00BA7C@0.8:t=fill" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k -shortest -movflags +faststart "$1"
}
video "$out/courseware/科学/小实验.mp4" 1280x720 8 440
video "$out/board/v1.mp4" 1280x720 6 660
# Do, re, mi, fa, sol: one tone after another.
ffmpeg -nostdin -y -loglevel error \
  -f lavfi -i "aevalsrc=0.4*sin(2*PI*t*(262+32*floor(t*2))):s=44100:d=2.5" \
  -c:a libmp3lame -b:a 96k "$out/courseware/音乐/音阶.mp3"
