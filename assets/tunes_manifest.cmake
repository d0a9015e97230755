# Writes the browser's list of the rendered tunes, tunes.json.
#
#   cmake -DOUT=tunes.json -DNUMBERS=5;6 -DIDS=OBJ_END;OBJ_TUNE -DNAMES=end;tavek
#         -DLOOPS=false;true -DWAVS=end.wav;tavek.wav -P tunes_manifest.cmake
#
# One entry a tune, by its object number in the archive (the number the game plays it by):
# its id and name, the Ogg file beside the list, whether the game loops it, and its length
# in frames, read from the rendered WAV (16-bit stereo: 4 bytes a frame after a 44-byte
# header). A looped tune's file is exactly one turn long.
set(json "{\n  \"rate\": 44100,\n  \"channels\": 2,\n  \"tunes\": [")
set(sep "")
foreach(number id name loop wav IN ZIP_LISTS NUMBERS IDS NAMES LOOPS WAVS)
  file(SIZE ${wav} size)
  math(EXPR frames "(${size} - 44) / 4")
  string(APPEND json "${sep}\n    {\"object\": ${number}, \"id\": \"${id}\", \"name\": \"${name}\", "
         "\"file\": \"${name}.ogg\", \"loop\": ${loop}, \"frames\": ${frames}}")
  set(sep ",")
endforeach()
string(APPEND json "\n  ]\n}\n")
file(WRITE ${OUT} "${json}")
