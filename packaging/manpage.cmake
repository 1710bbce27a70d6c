# floppex_install_manual_page(PAGE): installs a manual page of the current folder in
# section 1, compressed as distributions ship them (gzip -9n: no name, no time stamp, so
# the same page gives the same bytes).
find_program(FLOPPEX_GZIP gzip REQUIRED)
function(floppex_install_manual_page page)
  set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
                     COMMAND ${FLOPPEX_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${page} > ${compressed}
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${page}
                     COMMENT "Compressing the manual page ${page}")
  string(MAKE_C_IDENTIFIER "manpage_${page}" target)
  add_custom_target(${target} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
