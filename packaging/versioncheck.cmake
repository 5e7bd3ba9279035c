# One version for the whole product: the project's (CMakeLists.txt) is what the
# programs report; the Debian package's newest changelog entry, the AppStream
# metadata's newest release and what tarnelo-service says with --version must
# all be the same number.
#   cmake -DVERSION=<project version> -DSOURCE_DIR=<tree> [-DSERVICE=<tarnelo-service>] -P versioncheck.cmake
if(NOT VERSION OR NOT SOURCE_DIR)
  message(FATAL_ERROR "versioncheck: VERSION and SOURCE_DIR are needed")
endif()
set(problems "")

# "tarnelo (1.2-3) unstable; ..." -> 1.2: no epoch, no Debian revision.
file(STRINGS "${SOURCE_DIR}/debian/changelog" first LIMIT_COUNT 1)
if(NOT first MATCHES "^[^ ]+ \\(([^)]+)\\)")
  list(APPEND problems "debian/changelog: no version in its first line \"${first}\"")
else()
  set(debian "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^[0-9]+:" "" debian "${debian}")
  string(REGEX REPLACE "-[^-]*$" "" debian "${debian}")
  if(NOT debian STREQUAL VERSION)
    list(APPEND problems "debian/changelog says ${debian}, the project ${VERSION}")
  endif()
endif()

file(READ "${SOURCE_DIR}/packaging/org.tarnelo.Tarnelo.metainfo.xml" metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\"")
  list(APPEND problems "packaging/org.tarnelo.Tarnelo.metainfo.xml: no release")
elseif(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  list(APPEND problems "the metainfo's newest release is ${CMAKE_MATCH_1}, the project ${VERSION}")
endif()

if(SERVICE)
  execute_process(COMMAND "${SERVICE}" --version OUTPUT_VARIABLE said RESULT_VARIABLE result
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT result EQUAL 0 OR NOT said STREQUAL "tarnelo-service ${VERSION}")
    list(APPEND problems "tarnelo-service --version said \"${said}\" (exit ${result}), not \"tarnelo-service ${VERSION}\"")
  endif()
endif()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "versions disagree:\n  ${text}")
endif()
message(STATUS "version ${VERSION} everywhere")
