# The sanitizer build links each library once, as a shared library: the instrumented code copied
# into every test program would make each one several hundred megabytes.
if(HF_SANITIZE)
  set(HF_LIBRARY_TYPE SHARED)
else()
  set(HF_LIBRARY_TYPE STATIC)
endif()

# hf_library(NAME DEPS...): a library of every .cpp below the current folder.
function(hf_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} ${HF_LIBRARY_TYPE} ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# The game is one library: every subsystem folder adds its sources to hf_game (an object
# library, or one shared library in the sanitizer build), so the subsystems may call each other
# in any direction and a program that links hf_game gets every object whatever the order.
if(HF_SANITIZE)
  add_library(hf_game SHARED)
else()
  add_library(hf_game OBJECT)
endif()
target_include_directories(hf_game PUBLIC ${CMAKE_SOURCE_DIR})

# hf_game_folder(DEPS...): adds every .cpp below the current folder to hf_game, and what
# those sources need to its link.
function(hf_game_folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  target_sources(hf_game PRIVATE ${srcs})
  target_link_libraries(hf_game PUBLIC ${ARGN})
endfunction()
