# The outside libraries klo links, found the same way when klo builds and when a host finds its
# installed package (klo-config.cmake includes this file with the options klo was built with).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(simdjson CONFIG REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(PNG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(glm CONFIG REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(EXIF REQUIRED IMPORTED_TARGET libexif)

# klo_pkg_config_target(NAME MODULE): the target NAME over a pkg-config module. Debian's CMake
# files of libjpeg-turbo and HarfBuzz name absolute /usr paths, which in a cross build's sysroot
# are the build machine's libraries; their pkg-config files follow the sysroot.
function(klo_pkg_config_target name module)
  if(NOT TARGET ${name})
    string(MAKE_C_IDENTIFIER "KLO_PC_${module}" prefix)
    pkg_check_modules(${prefix} REQUIRED IMPORTED_TARGET ${module})
    add_library(${name} INTERFACE IMPORTED)
    target_link_libraries(${name} INTERFACE PkgConfig::${prefix})
  endif()
endfunction()

if(CMAKE_CROSSCOMPILING)
  klo_pkg_config_target(libjpeg-turbo::turbojpeg libturbojpeg)
  klo_pkg_config_target(libjpeg-turbo::jpeg libjpeg)
else()
  find_package(libjpeg-turbo CONFIG REQUIRED)
endif()

if(KLO_BUILD_DESKTOP)
  find_package(SDL2 CONFIG REQUIRED)
  find_package(Freetype REQUIRED)
  find_package(Fontconfig REQUIRED)
  if(CMAKE_CROSSCOMPILING)
    klo_pkg_config_target(harfbuzz::harfbuzz harfbuzz)
  else()
    find_package(harfbuzz CONFIG REQUIRED)
  endif()
  pkg_check_modules(GST REQUIRED IMPORTED_TARGET GLOBAL gstreamer-1.0 gstreamer-app-1.0
    gstreamer-video-1.0)
endif()
