# `cmake --build <build> --target package-card` lays out the folder a user
# copies to the console's card: the editor as quillet.gpe (the launcher starts
# *.gpe programs) with the files it reads from its working folder beside it.
# The launcher starts a program in its own folder, so that folder is the
# working folder.
#
# Only a cross build for the console makes a card: any other build's editor
# would not run there, so the target says so and fails. (scripts/card-stand-in
# lays out a stand-in card through cmake/gp2x-toolchain.cmake with Debian's
# armel tools under open2x's names, to measure it and to try the layout.)
if(NOT (CMAKE_CROSSCOMPILING AND GP2X_SDK))
  add_custom_target(package-card
    COMMAND ${CMAKE_COMMAND} -E echo
      "package-card: this is a build for ${CMAKE_SYSTEM_PROCESSOR}, whose quillet.gpe would not run on the console."
    COMMAND ${CMAKE_COMMAND} -E echo
      "  Configure a cross build with -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake -DGP2X_SDK=<the console's SDK>"
    COMMAND ${CMAKE_COMMAND} -E echo "  and build package-card there (see cmake/gp2x-toolchain.cmake)."
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()

set(QUILLET_CARD_DIR ${CMAKE_BINARY_DIR}/card/quillet)
set(QUILLET_CARD_DATA edgechar.cfg menu.txt help.txt words.txt)

set(card_files ${QUILLET_CARD_DIR}/quillet.gpe)
foreach(name ${QUILLET_CARD_DATA})
  list(APPEND card_files ${QUILLET_CARD_DIR}/${name})
  add_custom_command(OUTPUT ${QUILLET_CARD_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLET_CARD_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/data/${name} ${QUILLET_CARD_DIR}/${name}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/${name}
    COMMENT "card: ${name}")
endforeach()

add_custom_command(OUTPUT ${QUILLET_CARD_DIR}/quillet.gpe
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLET_CARD_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:quillet> ${QUILLET_CARD_DIR}/quillet.gpe
  # The card is small and the console never debugs: no symbols.
  COMMAND ${CMAKE_STRIP} ${QUILLET_CARD_DIR}/quillet.gpe
  DEPENDS quillet
  COMMENT "card: quillet.gpe")

add_custom_target(package-card DEPENDS ${card_files})
