# The Debian package's version of a release: its version code first, so that apt orders releases
# as the in-program update does (by code), then its name for the reader: "10001+1.0.1". A name's
# characters that a Debian version may not hold become dots.
function(answer_debian_version code name out)
    if(NOT code MATCHES "^[0-9]+$")
        message(FATAL_ERROR "the version code is no number: ${code}")
    endif()
    string(REGEX REPLACE "[^A-Za-z0-9.+~]" "." name "${name}")
    set(${out} "${code}+${name}" PARENT_SCOPE)
endfunction()

# cmake -DCODE=<code> -DNAME=<name> -P debianversion.cmake prints the version (for the tests).
if(CMAKE_SCRIPT_MODE_FILE AND CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    answer_debian_version("${CODE}" "${NAME}" version)
    message("${version}")
endif()
