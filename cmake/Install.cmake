include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vantorix_avx EXPORT VantorixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/DecoderLib/services/include/vantorix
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

configure_file(${PROJECT_SOURCE_DIR}/cmake/vantorix.pc.in ${PROJECT_BINARY_DIR}/vantorix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vantorix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
