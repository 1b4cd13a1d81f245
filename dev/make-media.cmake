# Makes the demo service's clips with ffmpeg from its test sources:
#   cmake -DFFMPEG=<ffmpeg> -DOUT=<folder> -P make-media.cmake
# film.mkv               two audio tracks (Persian, English) and an embedded Persian subtitle
# film-subtitled.mp4     one audio track; its subtitle is film-subtitled.srt beside it
# episode-1.mkv, episode-2.mkv   two parts of a series
# reel-1.mp4, reel-2.mp4 short upright clips of the reels feed
file(MAKE_DIRECTORY "${OUT}")

set(_lines "1\n00:00:01,000 --> 00:00:05,000\nسلام! این زیرنویس نمونه است.\n\n2\n00:00:06,000 --> 00:00:11,000\nصدای دوم به انگلیسی است.\n\n3\n00:00:12,000 --> 00:00:19,000\nپایان نمونه.\n")
file(WRITE "${OUT}/film.srt.in" "${_lines}")
file(WRITE "${OUT}/film-subtitled.srt" "1\n00:00:01,000 --> 00:00:09,000\nزیرنویس جدا، از سرور.\n\n2\n00:00:10,000 --> 00:00:19,000\nاندازه و رنگ را از منوی زیرنویس عوض کنید.\n")

function(run_ffmpeg)
  execute_process(COMMAND "${FFMPEG}" -hide_banner -loglevel error -y ${ARGN}
                  RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "ffmpeg failed (${_rc}): ${ARGN}")
  endif()
endfunction()

set(_video -c:v libx264 -preset veryfast -crf 26 -pix_fmt yuv420p -g 50)
set(_audio -c:a aac -b:a 64k)

run_ffmpeg(
  -f lavfi -i "testsrc2=size=854x480:rate=25:duration=20"
  -f lavfi -i "sine=frequency=440:duration=20"
  -f lavfi -i "sine=frequency=660:duration=20"
  -i "${OUT}/film.srt.in"
  -map 0:v -map 1:a -map 2:a -map 3:s ${_video} ${_audio} -c:s srt
  -metadata:s:a:0 language=per -metadata:s:a:0 title=فارسی
  -metadata:s:a:1 language=eng -metadata:s:a:1 title=English
  -metadata:s:s:0 language=per
  "${OUT}/film.mkv")
run_ffmpeg(
  -f lavfi -i "smptehdbars=size=854x480:rate=25:duration=20"
  -f lavfi -i "sine=frequency=523:duration=20"
  ${_video} ${_audio} -movflags +faststart
  "${OUT}/film-subtitled.mp4")
foreach(_part 1 2)
  if(_part EQUAL 1)
    set(_source "testsrc=size=854x480:rate=25:duration=15")
  else()
    set(_source "rgbtestsrc=size=854x480:rate=25:duration=15")
  endif()
  math(EXPR _tone "300 + 100 * ${_part}")
  run_ffmpeg(
    -f lavfi -i "${_source}"
    -f lavfi -i "sine=frequency=${_tone}:duration=15"
    ${_video} ${_audio}
    "${OUT}/episode-${_part}.mkv")
endforeach()
foreach(_part 1 2)
  if(_part EQUAL 1)
    set(_source "testsrc2=size=360x640:rate=25:duration=8")
  else()
    set(_source "smptebars=size=360x640:rate=25:duration=8")
  endif()
  math(EXPR _tone "500 + 120 * ${_part}")
  run_ffmpeg(
    -f lavfi -i "${_source}"
    -f lavfi -i "sine=frequency=${_tone}:duration=8"
    ${_video} ${_audio} -movflags +faststart
    "${OUT}/reel-${_part}.mp4")
endforeach()
file(REMOVE "${OUT}/film.srt.in")
