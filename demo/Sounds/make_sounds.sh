#!/usr/bin/env bash
# Synthesises the demo's sounds (tone.py) and encodes them as small MP3s with lame, one file
# per AssetsName of Config/SoundAudioClip.csv, under Audio/ (packed as "Audio/<name>.mp3"). Run again after changing a sound; the MP3s are
# committed, so packing needs neither python nor lame.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# name seconds notes
sounds=(
  "bgm_main 4.0 262:0:1,330:1:1,392:2:1,330:3:1"
  "bgm_battle_intro 1.5 196:0:0.5,247:0.5:0.5,294:1:0.5"
  "bgm_battle_loop 2.0 220:0:0.5,277:0.5:0.5,330:1:0.5,277:1.5:0.5"
  "bgm_round_result 1.5 523:0:0.5,659:0.5:0.5,784:1:0.5"
  "ui_click 0.08 1800:0:0.08"
  "ui_panel_open 0.25 600:0:0.25,900:0.08:0.17"
  "card_deal_1 0.15 1200:0:0.15"
  "card_deal_2 0.15 1300:0:0.15"
  "card_deal_3 0.15 1100:0:0.15"
  "card_discard_1 0.2 500:0:0.2"
  "card_discard_2 0.2 450:0:0.2"
  "score_count 0.3 880:0:0.3"
  "score_total 0.6 880:0:0.3,1320:0.3:0.3"
  "voice_nice 0.5 330:0:0.25,440:0.25:0.25"
  "voice_great 0.6 392:0:0.3,523:0.3:0.3"
  "voice_perfect 0.8 440:0:0.25,554:0.25:0.25,659:0.5:0.3"
)
for entry in "${sounds[@]}"; do
  read -r name seconds notes <<<"$entry"
  python3 tone.py "$tmp/$name.wav" 22050 1 "$seconds" "$notes" 0.6
  lame --quiet --noreplaygain -b 32 -m m "$tmp/$name.wav" "Audio/$name.mp3"
done
