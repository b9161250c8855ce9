#!/usr/bin/env bash
# The README's list of names in ten scripts: the demo day with its teams renamed (Latin with
# diacritics, Greek, Cyrillic, Chinese and Japanese, Korean, Arabic, Hebrew, Thai, Devanagari,
# emoji), its dates in the Egyptian Arabic locale, drawn with the pinned fonts.
#   docs/names.sh [KLO [DIR]]     (default: build/default/app/klo, docs/images)
set -euo pipefail
cd "$(dirname "$0")/.."
klo=${1:-build/default/app/klo}
out=${2:-docs/images}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
cp -r tools/sample-backend/data/demo tools/sample-backend/data/flags \
  tools/sample-backend/data/photos "$data"/
rename() {  # from to
  find "$data/demo" -name '*.json' -exec sed -i "s/\"team_name\": \"$1\"/\"team_name\": \"$2\"/g" {} +
}
rename France "Ålborg Håndbold 🔥"
rename Germany "Füchse Berlin 🦊"
rename Denmark "Ολυμπιακός"
rename Sweden "ΑΕΚ Αθηνών"
rename Norway "Динамо Москва"
rename Spain "Вардар Скопје"
rename Croatia "北京体育大学"
rename Iceland "トヨタ紡織九州"
rename Hungary "두산 베어스"
rename Portugal "SK 슈가글라이더즈"
rename Netherlands "النادي الأهلي"
rename Serbia "الزمالك"
rename Slovenia "מכבי תל אביב"
rename Austria "הפועל ראשון"
rename Qatar "ราชบุรี"
rename "Saudi Arabia" "ทีมชาติไทย"
rename Tunisia "भारत"
rename Japan "दिल्ली हैंडबॉल"
echo "8 screenshot names.png" >"$data/names.script"
echo "8.5 quit" >>"$data/names.script"
mkdir "$data/shots"
LANG=ar_EG.UTF-8 "$klo" --headless --virtual-time --fonts pinned --sample-data "$data" \
  --script "$data/names.script" --screenshots "$data/shots" >/dev/null
cp "$data/shots/names.png" "$out/names.png"
echo "$out/names.png"
