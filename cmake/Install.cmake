include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The interface headers need C++17: hosts linking the target get at least that
# standard, whatever their own default.
target_compile_features(vantorix_headers INTERFACE cxx_std_17)

install(TARGETS vantorix_avx vantorix_headers EXPORT VantorixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/DecoderLib/include/vantorix
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT VantorixTargets NAMESPACE Vantorix::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantorix)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VantorixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VantorixConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantorix)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VantorixConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VantorixConfig.cmake ${PROJECT_BINARY_DIR}/VantorixConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Vantorix)

# The pkg-config file finds the prefix from its own place, so the installed
# tree works under whatever prefix it was installed to (or moved to).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(VANTORIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH VANTORIX_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" VANTORIX_PC_TO_PREFIX "${VANTORIX_PC_TO_PREFIX}")
  set(VANTORIX_PC_PREFIX "\${pcfiledir}/${VANTORIX_PC_TO_PREFIX}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/vantorix.pc.in ${PROJECT_BINARY_DIR}/vantorix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vantorix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
