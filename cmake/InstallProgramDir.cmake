# Runs at install time (see Install.cmake), after the executables are in place: copies the
# program directory's content from the build's bin folder as it is there now, makes the links
# in bin/ and the desktop files in share/.
#
# In: TVX_BIN_DIR (the build's program directory), TVX_DESKTOPFILES_TOOL (empty without the
# desktop program), CMAKE_INSTALL_PREFIX; file(INSTALL) adds DESTDIR itself.

set(program_dir "${CMAKE_INSTALL_PREFIX}/lib/tavlix")
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

# 1. Every folder beside the executables, and the files with an extension (documents such as
#    Help.rtf or ReadMe.htm). Left out: the build's other programs (tests and benchmarks, which
#    have no extension) and what a run of the build's program writes there: its settings and
#    run log, and analysis files.
file(GLOB entries LIST_DIRECTORIES true RELATIVE "${TVX_BIN_DIR}" "${TVX_BIN_DIR}/*")
list(SORT entries)
foreach(entry IN LISTS entries)
  set(path "${TVX_BIN_DIR}/${entry}")
  if(IS_DIRECTORY "${path}")
    file(INSTALL "${path}" DESTINATION "${program_dir}"
         REGEX "/Analysis/[^/]*\\.dat$" EXCLUDE)
  elseif(entry MATCHES "\\.[^.]+$" AND NOT entry MATCHES "\\.(ini|log)$")
    file(INSTALL "${path}" DESTINATION "${program_dir}")
  endif()
endforeach()

# 2. The commands, as links to the executables beside their data.
file(MAKE_DIRECTORY "${root}/bin")
foreach(program tavlix tavlix-cli)
  if(EXISTS "${root}/lib/tavlix/${program}")
    message(STATUS "Installing: ${root}/bin/${program} -> ../lib/tavlix/${program}")
    file(CREATE_LINK "../lib/tavlix/${program}" "${root}/bin/${program}" SYMBOLIC)
  endif()
endforeach()

# 3. The desktop entry, the MIME types of the game files and the icons, for every user.
if(TVX_DESKTOPFILES_TOOL)
  message(STATUS "Installing: ${root}/share/applications, mime/packages, icons/hicolor")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            "${TVX_DESKTOPFILES_TOOL}" "${root}/share" "${CMAKE_INSTALL_PREFIX}/bin/tavlix"
            "${TVX_BIN_DIR}/Graphics/Icons"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Writing the desktop files failed")
  endif()
  # Installed in place (not staged for a package): tell the desktop, when its tools are there.
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(TVX_UPDATE_MIME update-mime-database)
    find_program(TVX_UPDATE_DESKTOP update-desktop-database)
    find_program(TVX_UPDATE_ICONS gtk-update-icon-cache)
    if(TVX_UPDATE_MIME)
      execute_process(COMMAND "${TVX_UPDATE_MIME}" "${root}/share/mime")
    endif()
    if(TVX_UPDATE_DESKTOP)
      execute_process(COMMAND "${TVX_UPDATE_DESKTOP}" "${root}/share/applications")
    endif()
    if(TVX_UPDATE_ICONS)
      execute_process(COMMAND "${TVX_UPDATE_ICONS}" -q -t "${root}/share/icons/hicolor")
    endif()
  endif()
endif()
