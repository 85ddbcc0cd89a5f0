#!/bin/sh
# make_about_gif.sh OUT.gif
#
# Draws the about picture of the settings dialog's about box: the product's name over a band of Devanagari
# letters that slides across, as 12 frames of an endlessly looping GIF (368 by 160 pixels). It takes the place
# of the Flash movie of the original about box. The output is committed as data/pathhand/ABTQUEN.gif; run this
# again (ImageMagick, Debian package imagemagick) only to change the picture.
set -eu
out=${1:?usage: make_about_gif.sh OUT.gif}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
font=$(fc-match -f '%{file}' 'Lohit Devanagari' 2>/dev/null || true)
latin=$(fc-match -f '%{file}' 'DejaVu Sans:bold' 2>/dev/null || true)
band="क ख ग घ ङ च छ ज झ ञ ट ठ ड ढ ण त थ द ध न प फ ब भ म य र ल व श ष स ह"
i=0
while [ $i -lt 12 ]; do
  shift_px=$((i * 30))
  convert -size 368x160 gradient:'#1d3c78-#4f86c6' \
    -font "$latin" -pointsize 34 -fill white -gravity north -annotate +0+22 'Karvelo' \
    -pointsize 13 -fill '#dfe8f5' -annotate +0+66 'Devanagari font-encoding converter' \
    \( -size 1100x40 xc:none -gravity west -font "$font" -pointsize 24 -fill "#ffd27f" \
       -annotate +0+0 "$band $band" +gravity -crop 368x40+${shift_px}+0 +repage \) \
    -gravity south -geometry +0+14 -composite \
    "$tmp/frame-$(printf %02d $i).png"
  i=$((i + 1))
done
convert -delay 15 -loop 0 "$tmp"/frame-*.png -layers Optimize "$out"
