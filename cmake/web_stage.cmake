# web_stage.cmake: stages the web zip's files (cmake/web.cmake's hoplark_web_zip):
#   cmake -DFROM=build-web "-DFILES=index.html;hoplark.js;tunes/..." "-DEXTRA=/abs/LICENSE.txt"
#         -DTO=stage -P web_stage.cmake
# FILES keep their paths below FROM; EXTRA files go to the top of TO.
foreach(f ${FILES})
  get_filename_component(dir ${TO}/${f} DIRECTORY)
  file(COPY ${FROM}/${f} DESTINATION ${dir})
endforeach()
foreach(f ${EXTRA})
  file(COPY ${f} DESTINATION ${TO})
endforeach()
