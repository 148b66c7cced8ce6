# Builds the .deb into a scratch folder and checks its control fields and contents:
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -P check_package.cmake
cmake_minimum_required(VERSION 3.25)
set(app com.quillmark.Zorbel)
file(REMOVE_RECURSE ${WORK_DIR})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run(cpack --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR})
file(GLOB debs ${WORK_DIR}/zorbel_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one zorbel .deb, found: ${debs}")
endif()

run(dpkg-deb -f ${debs} Package Section Depends)
set(control "${run_output}")
# The libraries the programs link (found by dpkg-shlibdeps) and what they load at run time.
foreach(expected "Package: zorbel" "Section: games" "libqt6widgets6" "libfluidsynth3"
                 "libsdl2-2.0-0" "librtmidi6" "fluid-soundfont-gm" "qt6-qpa-plugins")
  string(FIND "${control}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "control lacks ${expected}:\n${control}")
  endif()
endforeach()

run(dpkg-deb -c ${debs})
foreach(expected ./usr/bin/zorbel ./usr/bin/zorbel-headless ./usr/share/zorbel/demo.nes
                 ./usr/share/applications/${app}.desktop ./usr/share/metainfo/${app}.metainfo.xml
                 ./usr/share/mime/packages/${app}.xml
                 ./usr/share/icons/hicolor/scalable/apps/${app}.svg)
  if(NOT run_output MATCHES " ${expected}\n")
    message(FATAL_ERROR "the package lacks ${expected}")
  endif()
endforeach()
message(STATUS "package ${debs} is complete")
