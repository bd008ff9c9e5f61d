#!/usr/bin/env bash
# Draws the program's icon: one 128 x 128 image, 32 bits per pixel with alpha: a ruled sheet of
# paper with a pen stroke on a rounded blue tile. Lumtex.ico is the Windows program's, lumtex.png
# the same picture for the Linux program. Needs ImageMagick. The output is committed; run this
# only to change the picture.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 128x128 xc:none \
  -fill '#1f5fa8' -draw 'roundrectangle 4,4 123,123 22,22' \
  -fill '#2f7fd8' -draw 'roundrectangle 8,8 119,119 18,18' \
  -fill '#00000040' -draw 'polygon 38,26 82,26 98,42 98,108 38,108' \
  -fill white -draw 'polygon 34,22 78,22 94,38 94,104 34,104' \
  -fill '#c8d8ec' -draw 'polygon 78,22 94,38 78,38' \
  -stroke '#1f5fa8' -strokewidth 4 \
  -draw 'line 44,52 84,52' -draw 'line 44,64 84,64' -draw 'line 44,76 84,76' \
  -draw 'line 44,88 70,88' \
  -stroke '#e04020' -strokewidth 3 -draw 'line 72,90 90,70' \
  -type TrueColorAlpha -depth 8 -strip Lumtex.ico
convert Lumtex.ico -strip lumtex.png
