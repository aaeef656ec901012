# Profile-guided optimisation of the engine, platform and game code. The build first makes an
# instrumented copy of the program in <build>/pgo/train, plays the auto-play with it, and then
# compiles every game object with the profile it recorded (code the auto-play never ran is
# optimised as usual). Any change to a source or header plays the profile again, so the
# scripts turn it on only when asked (--pgo) and build it in a folder of its own.
#
# HF_PGO_GENERATE=DIR is the instrumented stage: its objects write their profile to DIR.

set(HF_PGO_ACTIVE OFF)
set(HF_PGO_JOBS "$ENV{HF_JOBS}" CACHE STRING
    "Jobs of the profile stage's own build when neither HF_JOBS nor CMAKE_BUILD_PARALLEL_LEVEL is set")
if(HF_PGO_GENERATE)
  add_compile_options(-fprofile-generate=${HF_PGO_GENERATE} -fprofile-prefix-path=${CMAKE_BINARY_DIR}
                      -fprofile-update=single)
  add_link_options(-fprofile-generate=${HF_PGO_GENERATE})
elseif(HF_PGO)
  if(HF_SANITIZE OR HF_FUZZ OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    message(STATUS "Profile-guided optimisation is for optimised builds only: off")
  elseif(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 11)
    message(STATUS "Profile-guided optimisation needs g++ 11 or later: off")
  else()
    set(HF_PGO_ACTIVE ON)
  endif()
endif()

# hf_pgo_use(TARGETS...): after the targets exist, compiles them with the recorded profile.
function(hf_pgo_use)
  if(NOT HF_PGO_ACTIVE)
    return()
  endif()
  set(pgo ${CMAKE_BINARY_DIR}/pgo)
  set(stamp ${pgo}/profile.stamp)
  # Object paths are named below the build folder in both stages, so the profile of
  # train/X.o is the profile of X.o here.
  # A file the auto-play never reaches has no profile at all, as expected: no warning for it.
  set(use -fprofile-use=${pgo}/data -fprofile-prefix-path=${CMAKE_BINARY_DIR} -fprofile-partial-training
          -Wno-missing-profile)
  set(patterns ${CMAKE_SOURCE_DIR}/resources/*)
  foreach(folder IN LISTS HF_CODE_FOLDERS)
    list(APPEND patterns ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${patterns})
  set(launcher "")
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${pgo}/data ${pgo}/play
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR} -B ${pgo}/train -G ${CMAKE_GENERATOR}
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} ${launcher}
            -DHF_BUILD_TESTS=OFF -DHF_BUILD_BENCH=OFF -DHF_LTO=OFF -DHF_PGO=OFF
            -DHF_PGO_GENERATE=${pgo}/data
    # The stage's own build runs the caller's job count: HF_JOBS or CMAKE_BUILD_PARALLEL_LEVEL
    # when it runs, else HF_PGO_JOBS (HF_JOBS when configured).
    COMMAND sh -c "jobs=\${HF_JOBS:-\${CMAKE_BUILD_PARALLEL_LEVEL:-${HF_PGO_JOBS}}}; exec \"$0\" --build \"$1\" --target hollowfield hf_resources \${jobs:+--parallel} \${jobs}"
            ${CMAKE_COMMAND} ${pgo}/train
    COMMAND sh -c "exec \"$0\" play --runs 20 --data-dir \"$1\" >\"$2\"" ${pgo}/train/app/hollowfield
            ${pgo}/play ${pgo}/play.log
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${pgo}/play
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${inputs}
    COMMENT "Recording the auto-play's profile for the optimised build"
    # Its own build's lines show as they come.
    USES_TERMINAL
    VERBATIM)
  add_custom_target(hf_pgo_profile DEPENDS ${stamp})
  foreach(t IN LISTS ARGN)
    add_dependencies(${t} hf_pgo_profile)
    target_compile_options(${t} PRIVATE ${use})
    get_target_property(srcs ${t} SOURCES)
    set_source_files_properties(${srcs} TARGET_DIRECTORY ${t} PROPERTIES OBJECT_DEPENDS ${stamp})
  endforeach()
endfunction()
