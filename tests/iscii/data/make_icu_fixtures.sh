#!/bin/sh
# Regenerates the ISCII fixtures that ICU's ISCII converter writes (icu-devtools' uconv): each icu_*.txt (UTF-8)
# becomes icu_*.iscii. ICU opens every text and every line with the ATR code 239 66 (Devanagari) and writes the
# Vedic accent anudatta as the EXT code 240 184; icu_gujarati.iscii selects Gujarati (239 74) in mid-text.
set -eu
cd "$(dirname "$0")"
for text in icu_*.txt; do
  uconv -f utf-8 -t ISCII,version=0 < "$text" > "${text%.txt}.iscii"
done
