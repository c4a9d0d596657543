# Helpers for the kinds of targets: libraries, programs, tests and benchmarks. Every target gets
# the project's warnings (errors when CI=true) through answer_target_defaults.

# Cached at the first configure: a build dir configured under CI=true keeps -Werror when CMake
# runs again without it (as a build started by hand does), and is not recompiled whole for that.
set(ANSWER_WERROR_DEFAULT OFF)
if("$ENV{CI}" STREQUAL "true")
    set(ANSWER_WERROR_DEFAULT ON)
endif()
option(ANSWER_WERROR "Warnings are errors (on when first configured with CI=true)" ${ANSWER_WERROR_DEFAULT})

# answer_target_defaults(<target>): warnings on, and errors under CI.
function(answer_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ANSWER_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# answer_unity_by_folder(<target> <folder...>): the target's sources of each folder named compile
# as one unit, so a change in one folder recompiles that folder's unit only, never another
# folder's. Sources of other folders compile one by one.
function(answer_unity_by_folder target)
    set(folders ${ARGN})
    if(NOT ANSWER_UNITY_BUILD)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$")
            get_filename_component(abs ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
            file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${abs})
            string(REGEX REPLACE "/.*" "" group ${rel})
            if(NOT group IN_LIST folders)
                continue()
            endif()
            set_source_files_properties(${abs} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
        endif()
    endforeach()
endfunction()

# answer_test_flags(<target>): the test programs' own code needs no optimisation and only line tables
# to debug with (the library they test keeps its own flags); that halves its compile time. Their
# precompiled header is built the same way.
function(answer_test_flags target)
    if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
        target_compile_options(${target} PRIVATE -O0 -g1)
    endif()
endfunction()

# answer_test_moc(<target> <sources...>): runs moc on exactly what a test needs (a .cpp that includes
# its own "<name>.moc", a header with Q_OBJECT) instead of the automatic scan, which costs a process
# and a scan of every source per test program.
function(answer_test_moc target)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    set(candidates)
    foreach(src IN LISTS ARGN)
        get_filename_component(abs ${src} ABSOLUTE)
        list(APPEND candidates ${abs})
        if(abs MATCHES "\\.cpp$")
            string(REGEX REPLACE "\\.cpp$" ".h" header ${abs})
            if(EXISTS ${header})
                list(APPEND candidates ${header})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES candidates)
    foreach(abs IN LISTS candidates)
        get_filename_component(we ${abs} NAME_WE)
        if(abs MATCHES "\\.cpp$")
            file(STRINGS ${abs} own REGEX "#include \"${we}\\.moc\"")
            if(own)
                set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc/${we}.moc)
                qt5_generate_moc(${abs} ${out} TARGET ${target})
                target_sources(${target} PRIVATE ${out})
                set_source_files_properties(${out} PROPERTIES HEADER_FILE_ONLY ON)
                target_include_directories(${target} BEFORE PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
            endif()
        else()
            file(STRINGS ${abs} qobject REGEX "Q_OBJECT|Q_GADGET")
            if(qobject)
                qt5_wrap_cpp(mocs ${abs} TARGET ${target})
                target_sources(${target} PRIVATE ${mocs})
            endif()
        endif()
    endforeach()
endfunction()

# answer_add_test(<name> LABEL <folder> SOURCES <files...> LIBS <libs...> [XVFB [SCREEN <w>x<h>]] [TIMEOUT <s>])
# Runs a test program on an X server of its own: ${ANSWER_XVFB_TEST} <width>x<height> <program>
# (1920x1080 unless SCREEN says otherwise).
set(ANSWER_XVFB_TEST ${CMAKE_CURRENT_LIST_DIR}/xvfbtest.sh)

# A QtTest executable run by CTest under the offscreen platform (or under Xvfb when it
# needs a real X server), labelled with its folder so `ctest -L <folder>` runs one subsystem.
# LIBS names what it links: the main program's tests link answer_testsupport, the separate
# programs' tests their own program's library and nothing of the main program.
# Speech and sounds stay off in tests (and in the programs they start): no test depends on a sound
# device.
function(answer_add_test name)
    cmake_parse_arguments(T "XVFB;SMALL_SCREEN" "LABEL;TIMEOUT;SCREEN" "SOURCES;LIBS" ${ARGN})
    if(NOT T_SCREEN)
        set(T_SCREEN 1920x1080)
    endif()
    if(NOT T_LIBS)
        message(FATAL_ERROR "answer_add_test(${name}): LIBS names the libraries the test links")
    endif()
    add_executable(${name} ${T_SOURCES})
    answer_test_moc(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
    answer_target_defaults(${name})
    answer_test_flags(${name})
    if(TARGET answer_testpch AND "answer_testsupport" IN_LIST T_LIBS)
        target_precompile_headers(${name} REUSE_FROM answer_testpch)
    endif()
    if(T_XVFB)
        add_test(NAME ${name} COMMAND ${ANSWER_XVFB_TEST} ${T_SCREEN} $<TARGET_FILE:${name}>)
        set(platform xcb)
    else()
        add_test(NAME ${name} COMMAND ${name})
        set(platform offscreen)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${ANSWER_TEST_TIMEOUT_SCALE}")
    set(env "QT_QPA_PLATFORM=${platform}" "ANSWER_SPEECH_ENGINE=none" "ANSWER_BINARY_DIR=${CMAKE_BINARY_DIR}"
        "ANSWER_SOURCE_DIR=${CMAKE_SOURCE_DIR}" ${ANSWER_SANITIZE_ENV})
    set_tests_properties(${name} PROPERTIES
        LABELS "${T_LABEL}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${env}")
    # SMALL_SCREEN (with XVFB): run again as <name>_small on a 1024 x 768 screen.
    if(T_XVFB AND T_SMALL_SCREEN)
        add_test(NAME ${name}_small COMMAND ${ANSWER_XVFB_TEST} 1024x768 $<TARGET_FILE:${name}>)
        set_tests_properties(${name}_small PROPERTIES
            LABELS "${T_LABEL}"
            TIMEOUT ${T_TIMEOUT}
            ENVIRONMENT "${env}")
    endif()
endfunction()

# A window test (answer_add_test ... XVFB) run at every screen a school has: 1920x1080 as added,
# 1024x768 (<name>_small), 1366x768 (<name>_1366) and 1920x1080 at a scale of 1.5 (<name>_150),
# each with the check that every window stays on its screen and its text inside it.
function(answer_every_screen name)
    get_test_property(${name} ENVIRONMENT env)
    get_test_property(${name} TIMEOUT timeout)
    get_test_property(${name} LABELS labels)
    set(env ${env} "ANSWER_SCREEN_CHECK=1")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
    if(NOT TEST ${name}_small)
        add_test(NAME ${name}_small COMMAND ${ANSWER_XVFB_TEST} 1024x768 $<TARGET_FILE:${name}>)
    endif()
    add_test(NAME ${name}_1366 COMMAND ${ANSWER_XVFB_TEST} 1366x768 $<TARGET_FILE:${name}>)
    add_test(NAME ${name}_150 COMMAND ${ANSWER_XVFB_TEST} 1920x1080 $<TARGET_FILE:${name}>)
    # An existing <name>_small (SMALL_SCREEN) gets the check too.
    foreach(run ${name}_small ${name}_1366)
        set_tests_properties(${run} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout} ENVIRONMENT "${env}")
    endforeach()
    set_tests_properties(${name}_150 PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
        ENVIRONMENT "${env};QT_SCALE_FACTOR=1.5")
endfunction()

# answer_add_bench(<name> SOURCES <files...> LIBS <libs...>)
function(answer_add_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS})
    answer_target_defaults(${name})
endfunction()

# A window test run again on the screens that are short for their width: 1366x768 at a scale of
# 1.25 (<name>_1366_125), 1024x600 (<name>_600) and 1920x1080 at 1.75 (<name>_175), and on
# 3840x2160 at 2 (<name>_200), with the screen check.
function(answer_short_screens name)
    get_test_property(${name} ENVIRONMENT env)
    get_test_property(${name} TIMEOUT timeout)
    get_test_property(${name} LABELS labels)
    set(env ${env} "ANSWER_SCREEN_CHECK=1")
    add_test(NAME ${name}_1366_125 COMMAND ${ANSWER_XVFB_TEST} 1366x768 $<TARGET_FILE:${name}>)
    add_test(NAME ${name}_600 COMMAND ${ANSWER_XVFB_TEST} 1024x600 $<TARGET_FILE:${name}>)
    add_test(NAME ${name}_175 COMMAND ${ANSWER_XVFB_TEST} 1920x1080 $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_1366_125 PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
        ENVIRONMENT "${env};QT_SCALE_FACTOR=1.25")
    set_tests_properties(${name}_600 PROPERTIES LABELS "${labels}" TIMEOUT ${timeout} ENVIRONMENT "${env}")
    set_tests_properties(${name}_175 PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
        ENVIRONMENT "${env};QT_SCALE_FACTOR=1.75")
    add_test(NAME ${name}_200 COMMAND ${ANSWER_XVFB_TEST} 3840x2160 $<TARGET_FILE:${name}>)
    set_tests_properties(${name}_200 PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
        ENVIRONMENT "${env};QT_SCALE_FACTOR=2")
endfunction()

# A window test run again under the window managers of Debian's desktops (<name>_xfwm4 and
# <name>_openbox), as well as on the bare X server: what stacks, focuses and places windows there
# is the window manager. SCREEN as the test was added with (1920x1080 unless given).
function(answer_window_managers name)
    cmake_parse_arguments(W "" "SCREEN" "" ${ARGN})
    if(NOT W_SCREEN)
        set(W_SCREEN 1920x1080)
    endif()
    get_test_property(${name} ENVIRONMENT env)
    get_test_property(${name} TIMEOUT timeout)
    get_test_property(${name} LABELS labels)
    foreach(wm xfwm4 openbox)
        add_test(NAME ${name}_${wm} COMMAND ${ANSWER_XVFB_TEST} ${W_SCREEN} $<TARGET_FILE:${name}>)
        set_tests_properties(${name}_${wm} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
            ENVIRONMENT "${env};ANSWER_WM=${wm}")
    endforeach()
endfunction()

# Some functions of a window test run again inside the desktop sessions schools have: a whole Xfce
# session (<name>_xfce: session manager, xfwm4, the desktop panel at the top) and KWin
# (<name>_kwin), both without a compositor, KDE Plasma (<name>_plasma: KWin without a compositor,
# the Plasma shell's panel at the bottom) and GNOME Shell on X11 (<name>_gnome: mutter
# compositing, the top bar).
# SESSIONS names fewer of them.
function(answer_desktop_sessions name)
    cmake_parse_arguments(D "" "" "FUNCTIONS;SESSIONS" ${ARGN})
    if(NOT D_SESSIONS)
        set(D_SESSIONS xfce kwin plasma gnome)
    endif()
    get_test_property(${name} ENVIRONMENT env)
    get_test_property(${name} TIMEOUT timeout)
    get_test_property(${name} LABELS labels)
    foreach(session ${D_SESSIONS})
        set(wm ${session})
        if(session STREQUAL "xfce")
            set(wm xfce4-session)
        elseif(session STREQUAL "gnome")
            set(wm gnome-shell)
        endif()
        add_test(NAME ${name}_${session} COMMAND ${ANSWER_XVFB_TEST} 1920x1080 $<TARGET_FILE:${name}> ${D_FUNCTIONS})
        set_tests_properties(${name}_${session} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
            ENVIRONMENT "${env};ANSWER_WM=${wm}")
    endforeach()
endfunction()

# A window test's functions run again on two monitors (<name>_projectorleft): a projector at 0,0 left
# of the laptop's primary screen at 1280,0 (xvfbtest.sh projector-left, Xorg's dummy driver).
function(answer_projector_left name)
    get_test_property(${name} ENVIRONMENT env)
    get_test_property(${name} TIMEOUT timeout)
    get_test_property(${name} LABELS labels)
    list(FILTER env EXCLUDE REGEX "^QT_QPA_PLATFORM=")
    add_test(NAME ${name}_projectorleft COMMAND ${ANSWER_XVFB_TEST} projector-left $<TARGET_FILE:${name}> ${ARGN})
    set_tests_properties(${name}_projectorleft PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
        ENVIRONMENT "${env};QT_QPA_PLATFORM=xcb")
endfunction()
