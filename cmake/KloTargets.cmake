# How klo's libraries are made: warnings, include views, names in the package.

# Warnings are errors in klo's own code only: targets take them PRIVATE, so nothing of them
# reaches a host's code or the outside libraries; generated or third-party code builds as its
# own target without them.
add_library(klo_warnings INTERFACE)
# (The C++-only ones only for C++: C sources, such as the C interface's test, take the rest.)
target_compile_options(klo_warnings INTERFACE -Wall -Wextra -Werror -Wpedantic -Wshadow
  $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual>)

# The layering is the include path. A library's include root is a view: a folder of klo's build
# tree that mirrors src/ and holds links to the headers it exposes, so includes keep their full
# path ("platform/net/HttpClient.h") while a library sees only the headers of what it links.
# A folder's own *.h are public; internal/ headers are its own sources' alone; desktop/ builds
# as a library of its own. An include of anything else fails to compile. Installed, every public
# header is in one folder, include/klo.
set(KLO_VIEW_DIR ${PROJECT_BINARY_DIR}/include)
file(REMOVE_RECURSE ${KLO_VIEW_DIR})
set(KLO_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/klo)

# klo_expose(target PUBLIC|PRIVATE header...): links the headers into the target's view.
function(klo_expose target scope)
  set(view ${KLO_VIEW_DIR}/${target}-${scope})
  foreach(header ${ARGN})
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    cmake_path(RELATIVE_PATH header BASE_DIRECTORY ${KLO_SOURCE_DIR}/src OUTPUT_VARIABLE rel)
    cmake_path(GET rel PARENT_PATH dir)
    file(MAKE_DIRECTORY ${view}/${dir})
    file(CREATE_LINK ${header} ${view}/${rel} SYMBOLIC)
    if(KLO_INSTALL AND scope STREQUAL "PUBLIC")
      install(FILES ${header} DESTINATION ${KLO_INSTALL_INCLUDEDIR}/${dir} COMPONENT development)
    endif()
  endforeach()
  if(scope STREQUAL "PUBLIC")
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${view}>
      $<INSTALL_INTERFACE:${KLO_INSTALL_INCLUDEDIR}>)
  else()
    target_include_directories(${target} PRIVATE ${view})
  endif()
endfunction()

# klo_expose_folder(target): the current folder's headers public, its internal/ ones private.
function(klo_expose_folder target)
  file(GLOB public CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(GLOB internal CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/internal/*.h)
  klo_expose(${target} PUBLIC ${public})
  klo_expose(${target} PRIVATE ${internal})
endfunction()

# klo_package_library(name): one of klo's libraries, built with its warnings, as klo::<short>
# (the name without "klo_") both inside a host's build and in the installed package.
function(klo_package_library name)
  string(REGEX REPLACE "^klo_" "" short ${name})
  target_link_libraries(${name} PRIVATE $<BUILD_INTERFACE:klo_warnings>)
  target_compile_features(${name} PUBLIC cxx_std_20)
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${short})
  add_library(klo::${short} ALIAS ${name})
  if(KLO_INSTALL)
    install(TARGETS ${name} EXPORT klo-targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
      COMPONENT development)
  endif()
endfunction()

# klo_library(name deps...): the current folder's sources as one library that links `deps`.
function(klo_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ARGN})
  klo_package_library(${name})
  klo_expose_folder(${name})
endfunction()

# klo_ship(SOURCE DESTINATION COMPONENT): a file or folder that ships with the system, at
# DESTINATION inside share/klo: linked there in klo's build tree, copied there by the
# installation (Installation.h finds the folder from the program's own place).
set(KLO_SHARE_DIR ${PROJECT_BINARY_DIR}/${KLO_SHARE_SUBDIR})
file(REMOVE_RECURSE ${KLO_SHARE_DIR})
function(klo_ship source destination component)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  cmake_path(GET destination PARENT_PATH parent)
  file(MAKE_DIRECTORY ${KLO_SHARE_DIR}/${parent})
  file(CREATE_LINK ${source} ${KLO_SHARE_DIR}/${destination} SYMBOLIC)
  if(KLO_INSTALL)
    if(IS_DIRECTORY ${source})
      install(DIRECTORY ${source}/ DESTINATION ${KLO_SHARE_SUBDIR}/${destination}
        COMPONENT ${component})
    else()
      cmake_path(GET destination FILENAME name)
      install(FILES ${source} DESTINATION ${KLO_SHARE_SUBDIR}/${parent} RENAME ${name}
        COMPONENT ${component})
    endif()
  endif()
endfunction()
