# The installation: the public headers (include/klo), the libraries and their CMake package
# (lib/cmake/klo: find_package(klo) gives the klo:: targets), the shipped files (share/klo), the
# programs and the documents.
include(CMakePackageConfigHelpers)
set(KLO_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/klo)

install(EXPORT klo-targets NAMESPACE klo:: FILE klo-targets.cmake
  DESTINATION ${KLO_CMAKE_INSTALL_DIR} COMPONENT development)
configure_package_config_file(${KLO_SOURCE_DIR}/cmake/klo-config.cmake.in
  ${PROJECT_BINARY_DIR}/klo-config.cmake INSTALL_DESTINATION ${KLO_CMAKE_INSTALL_DIR}
  PATH_VARS KLO_SHARE_SUBDIR)
# Before 1.0 a minor release may change the interfaces.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/klo-config-version.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/klo-config.cmake ${PROJECT_BINARY_DIR}/klo-config-version.cmake
  ${KLO_SOURCE_DIR}/cmake/KloDependencies.cmake
  DESTINATION ${KLO_CMAKE_INSTALL_DIR} COMPONENT development)
install(FILES ${KLO_SOURCE_DIR}/CHANGELOG.md ${KLO_SOURCE_DIR}/README.md
  ${KLO_SOURCE_DIR}/docs/host-integration.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT development)
