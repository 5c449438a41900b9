#!/bin/bash
# The border strip pictures are compiled into the program as byte arrays
# (song/widgets/BorderPictures.cpp) so the window never depends on files beside it.
# This check regenerates that file from data/pictures/*.png and fails when the committed
# copy differs. To regenerate after changing a picture:
#   LYRABELL_WRITE_PICTURES=1 bash tests/scripts/border_pictures.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
src="${2:?usage: border_pictures.sh BUILD_DIR SOURCE_DIR}"
target="$src/song/widgets/BorderPictures.cpp"

emit_array() {  # name file
    echo "const unsigned char $1[] = {"
    od -An -v -tx1 "$2" | sed -e 's/^ *//' -e 's/ *$//' -e '/^$/d' \
        -e 's/\([0-9a-f][0-9a-f]\)/0x\1,/g' -e 's/, *$/,/' -e 's/^/    /'
    echo "};"
}

generate() {
    echo "// Generated from data/pictures/BorderSide.png and BorderTop.png by"
    echo "// tests/scripts/border_pictures.sh; do not edit by hand."
    echo "#include \"song/widgets/BorderPictures.h\""
    echo
    echo "namespace lyrabell {"
    echo
    echo "namespace {"
    emit_array kSide "$src/data/pictures/BorderSide.png"
    emit_array kTop "$src/data/pictures/BorderTop.png"
    echo "}  // namespace"
    echo
    echo "std::span<const unsigned char> SideBorderPng() { return kSide; }"
    echo "std::span<const unsigned char> TopBorderPng() { return kTop; }"
    echo
    echo "}  // namespace lyrabell"
}

if [[ "${LYRABELL_WRITE_PICTURES:-}" == 1 ]]; then
    generate > "$target"
    echo "wrote $target"
    exit 0
fi
if ! diff -q <(generate) "$target" > /dev/null; then
    echo "song/widgets/BorderPictures.cpp does not match data/pictures/*.png; regenerate it" >&2
    exit 1
fi
echo "border pictures match"
