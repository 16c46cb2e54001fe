# Installation: `make install` (PREFIX, default /usr/local; DESTDIR honoured) or
# `cmake --install BUILD_DIR [--prefix DIR]`. Beneath the prefix:
#
#   lib/tavlix/                 tavlix, tavlix-cli and tavlix-diagram (which draws tavlix-cli's
#                               diagrams) with every folder the build puts beside them (Graphics, Sounds, Data, ECO, Analysis, Rules, ...) and the
#                               program directory's documents (Help.rtf, ReadMe.htm, ...)
#   bin/tavlix, bin/tavlix-cli  symbolic links into lib/tavlix
#   share/applications/tavlix.desktop, share/mime/packages/tavlix-*.xml,
#   share/icons/hicolor/*/apps|mimetypes/tavlix*.png|svg
#
# The programs find their data beside their executable (the links resolve to lib/tavlix), and
# an installed program, whose folder is not writable, keeps its settings in
# $XDG_CONFIG_HOME/tavlix/.

foreach(target tavlix tavlix-cli tavlix-diagram)
  if(TARGET ${target})
    install(TARGETS ${target} RUNTIME DESTINATION lib/tavlix)
  endif()
endforeach()

set(TVX_DESKTOPFILES_TOOL "")
if(TARGET tavlix AND TARGET tvx-desktopfiles)
  set(TVX_DESKTOPFILES_TOOL "$<TARGET_FILE:tvx-desktopfiles>")
endif()
install(CODE "
  set(TVX_BIN_DIR \"${TVX_BIN_DIR}\")
  set(TVX_DESKTOPFILES_TOOL \"${TVX_DESKTOPFILES_TOOL}\")
")
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/InstallProgramDir.cmake")
