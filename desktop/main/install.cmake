# What `cmake --install` puts in place: the program, its desktop-menu entry and its icon. The entry's file
# name is the ID the notifications and the launcher badge name, and its Icon= the icon's file name.
include(GNUInstallDirs)

set(ZEM_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/data)
install(TARGETS zem-mail RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ZEM_DATA_DIR}/zem-mail.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZEM_DATA_DIR}/icons/zem-mail-48.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME zem-mail.png)
install(FILES ${ZEM_DATA_DIR}/icons/zem-mail.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The desktop menu and icon caches notice new files only when refreshed; skipped for staged installs,
# whose packages refresh them on the target system.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(ZEM_ICON_CACHE gtk-update-icon-cache)
    if(ZEM_ICON_CACHE AND EXISTS "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/index.theme")
      execute_process(COMMAND ${ZEM_ICON_CACHE} -q -t "${CMAKE_INSTALL_PREFIX}/share/icons/hicolor")
    endif()
    find_program(ZEM_DESKTOP_DB update-desktop-database)
    if(ZEM_DESKTOP_DB)
      execute_process(COMMAND ${ZEM_DESKTOP_DB} -q "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
  endif()
]])

if(ZEM_BUILD_TESTS)
  # Installs into a folder of the build's own and checks each file landed where the desktop looks for it.
  add_test(NAME main.InstallLayout
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/install-check
      -P ${CMAKE_CURRENT_LIST_DIR}/install_check.cmake)
  set_tests_properties(main.InstallLayout PROPERTIES LABELS unit TIMEOUT 120)
endif()
