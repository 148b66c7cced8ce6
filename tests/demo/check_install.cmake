# Installs the build into a scratch prefix and checks the desktop files there:
#   cmake -DBUILD_DIR=<build tree> -DWORK_DIR=<scratch folder> -DDEMO=<demo.nes> -P check_install.cmake
# The validators come from Debian's desktop-file-utils and appstream; the MIME check asks GIO,
# with only our MIME package in view, what it makes of three files.
cmake_minimum_required(VERSION 3.25)
set(app com.quillmark.Zorbel)
set(prefix ${WORK_DIR}/prefix)
set(share ${prefix}/share)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/empty)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}${err}")
  endif()
  set(run_output "${out}${err}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(installed
    bin/zorbel-headless
    share/zorbel/demo.nes
    share/applications/${app}.desktop
    share/metainfo/${app}.metainfo.xml
    share/mime/packages/${app}.xml
    share/icons/hicolor/scalable/apps/${app}.svg)
  if(NOT EXISTS ${prefix}/${installed})
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()
file(SHA256 ${DEMO} built)
file(SHA256 ${share}/zorbel/demo.nes copied)
if(NOT built STREQUAL copied)
  message(FATAL_ERROR "the installed demo.nes is not the built one")
endif()

file(STRINGS ${share}/applications/${app}.desktop desktop)
foreach(line "Exec=zorbel %f" "MimeType=application/x-nes-rom;" "Icon=${app}")
  if(NOT line IN_LIST desktop)
    message(FATAL_ERROR "${app}.desktop lacks the line ${line}")
  endif()
endforeach()
run(desktop-file-validate ${share}/applications/${app}.desktop)
if(run_output MATCHES "error")
  message(FATAL_ERROR "desktop-file-validate: ${run_output}")
endif()
run(appstreamcli validate --no-net ${share}/metainfo/${app}.metainfo.xml)

# Magic alone, glob alone, and neither.
run(update-mime-database ${share}/mime)
file(COPY_FILE ${DEMO} ${WORK_DIR}/cartridge.bin)
file(WRITE ${WORK_DIR}/plain.nes "not an image\n")
file(WRITE ${WORK_DIR}/notes.bin "not an image\n")
foreach(pair "cartridge.bin=application/x-nes-rom" "plain.nes=application/x-nes-rom"
             "notes.bin=text/plain")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 expected)
  run(${CMAKE_COMMAND} -E env XDG_DATA_HOME=${WORK_DIR}/empty XDG_DATA_DIRS=${share}
      gio info -a standard::content-type ${WORK_DIR}/${name})
  if(NOT run_output MATCHES "content-type: ${expected}")
    message(FATAL_ERROR "${name}: expected ${expected}, got ${run_output}")
  endif()
endforeach()
message(STATUS "installed desktop files are valid")
