# What the Windows program carries and how it ships; included by the
# top-level CMakeLists.txt for Windows builds, after the zapline target.

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZAPLINE_ARCH x64)
  set(ZAPLINE_MANIFEST_ARCH amd64)
else()
  set(ZAPLINE_ARCH x86)
  set(ZAPLINE_MANIFEST_ARCH x86)
endif()

# --- Version resource and application manifest ------------------------
# The version comes from the project; a resource version has four parts.
set(zapline_version_parts)
foreach(part MAJOR MINOR PATCH TWEAK)
  if("${PROJECT_VERSION_${part}}" STREQUAL "")
    list(APPEND zapline_version_parts 0)
  else()
    list(APPEND zapline_version_parts ${PROJECT_VERSION_${part}})
  endif()
endforeach()
list(JOIN zapline_version_parts "," ZAPLINE_VERSION_COMMAS)
list(JOIN zapline_version_parts "." ZAPLINE_VERSION_DOTS)
set(ZAPLINE_MANIFEST ${CMAKE_BINARY_DIR}/res/zapline.exe.manifest)
configure_file(${CMAKE_SOURCE_DIR}/res/zapline.exe.manifest.in ${ZAPLINE_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/res/zapline.rc.in ${CMAKE_BINARY_DIR}/res/zapline.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/res/zapline.rc PROPERTIES
  OBJECT_DEPENDS ${ZAPLINE_MANIFEST})
target_sources(zapline PRIVATE ${CMAKE_BINARY_DIR}/res/zapline.rc)
if(MSVC)
  # The manifest is in the resources; the linker must not add its own.
  target_link_options(zapline PRIVATE /MANIFEST:NO)
endif()

# --- Release archive ----------------------------------------------------
# Zapline-VERSION-windows.zip:
#   x64/Zapline.exe, x86/Zapline.exe       the two programs
#   examples/RedRat2/Zapline.ini,
#   examples/RedRat3/Zapline.ini           commented example settings
#   user-guide.md, message-box.png         the user guide
# Each build installs its own program into its architecture's folder;
# the archive takes the other architecture's build tree along when
# ZAPLINE_PACKAGE_WITH names it (tools/make-windows-release does both).
set(ZAPLINE_PACKAGE_WITH "" CACHE PATH
  "Build tree of the other Windows architecture, packed into the same archive")

install(TARGETS zapline RUNTIME DESTINATION ${ZAPLINE_ARCH})

# Text files with Windows line ends, for Notepad.
# zapline_windows_text(SOURCE DESTINATION [TEXT]): TEXT, when given, in
# place of the source's own.
function(zapline_windows_text source destination)
  file(READ ${CMAKE_SOURCE_DIR}/${source} text)
  if(ARGC GREATER 2)
    set(text "${ARGV2}")
  endif()
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_BINARY_DIR}/package-files/${destination}/${name})
  file(WRITE ${copy} "${text}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY
    CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${source})
  install(FILES ${copy} DESTINATION ${destination})
endfunction()
zapline_windows_text(examples/windows/redrat2/Zapline.ini examples/RedRat2)
zapline_windows_text(examples/windows/redrat3/Zapline.ini examples/RedRat3)
# The user guide without its Linux part, whose links lead to pages of the
# Linux package that the archive does not hold.
file(READ ${CMAKE_SOURCE_DIR}/docs/user-guide.md guide)
set(linux_title "\n## On Linux\n")
string(FIND "${guide}" "${linux_title}" linux_start)
if(linux_start GREATER_EQUAL 0)
  string(SUBSTRING "${guide}" 0 ${linux_start} before)
  string(LENGTH "${linux_title}" title_length)
  math(EXPR after_title "${linux_start} + ${title_length}")
  string(SUBSTRING "${guide}" ${after_title} -1 rest)
  string(FIND "${rest}" "\n## " next)
  set(after "\n")
  if(next GREATER_EQUAL 0)
    string(SUBSTRING "${rest}" ${next} -1 after)
  endif()
  string(CONCAT guide "${before}${linux_title}\n"
    "Zapline also runs on Linux, with transmitter components of its own. "
    "The Linux package brings its own guide, installed with it in "
    "`/opt/zapline/share/doc/zapline`.\n" "${after}")
endif()
zapline_windows_text(docs/user-guide.md . "${guide}")
install(FILES ${CMAKE_SOURCE_DIR}/docs/message-box.png DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Zapline)
set(CPACK_PACKAGE_VENDOR "Zapline")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "presses remote-control buttons through an IR transmitter")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
if(ZAPLINE_PACKAGE_WITH)
  set(CPACK_PACKAGE_FILE_NAME Zapline-${PROJECT_VERSION}-windows)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Zapline;ALL;/"
    "${ZAPLINE_PACKAGE_WITH};Zapline;ALL;/")
else()
  # One architecture alone is not the release.
  set(CPACK_PACKAGE_FILE_NAME Zapline-${PROJECT_VERSION}-windows-${ZAPLINE_ARCH})
endif()
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
