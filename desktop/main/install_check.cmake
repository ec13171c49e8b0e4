# Run by ctest: installs the build into PREFIX and checks what the desktop needs from it.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

set(program ${PREFIX}/bin/zem-mail)
set(entry ${PREFIX}/share/applications/zem-mail.desktop)
set(png ${PREFIX}/share/icons/hicolor/48x48/apps/zem-mail.png)
set(svg ${PREFIX}/share/icons/hicolor/scalable/apps/zem-mail.svg)
foreach(path IN ITEMS ${program} ${entry} ${png} ${svg})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
execute_process(COMMAND ${program} --help RESULT_VARIABLE ran OUTPUT_VARIABLE usage ERROR_VARIABLE usage)
if(NOT ran EQUAL 0 OR NOT usage MATCHES "zem-mail")
  message(FATAL_ERROR "the installed program does not run: ${ran} ${usage}")
endif()

# The entry must start the installed program by name and show the installed icon.
file(STRINGS ${entry} lines)
foreach(want IN ITEMS "[Desktop Entry]" "Type=Application" "Name=Zem Mail" "Exec=zem-mail" "Icon=zem-mail"
                      "Terminal=false")
  if(NOT want IN_LIST lines)
    message(FATAL_ERROR "${entry} lacks the line ${want}")
  endif()
endforeach()

# A PNG's header: the signature, then the IHDR chunk with width and height as 32-bit big-endian numbers.
file(READ ${png} header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "0000003000000030")
  message(FATAL_ERROR "${png} is not a 48x48 PNG (header ${header})")
endif()

file(READ ${svg} svg_text LIMIT 200)
if(NOT svg_text MATCHES "<svg[^>]*viewBox=")
  message(FATAL_ERROR "${svg} is not a scalable SVG")
endif()
