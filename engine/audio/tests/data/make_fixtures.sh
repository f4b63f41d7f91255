#!/usr/bin/env bash
# Rebuilds the MP3 fixtures of the audio tests (committed; the tests never run lame).
#   tone_44k_stereo.mp3  0.5 s of 440 Hz, 44100 Hz stereo: exactly 22050 sample frames
#   tone_48k_mono.mp3    0.25 s of 1 kHz, 48000 Hz mono: exactly 12000 sample frames
set -euo pipefail
cd "$(dirname "$0")"
tone=../../../../demo/Sounds/tone.py
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$tone" "$tmp/a.wav" 44100 2 0.5 440 0.5
lame --quiet --noreplaygain -b 128 -m j "$tmp/a.wav" tone_44k_stereo.mp3
python3 "$tone" "$tmp/b.wav" 48000 1 0.25 1000 0.5
lame --quiet --noreplaygain -b 64 -m m "$tmp/b.wav" tone_48k_mono.mp3
