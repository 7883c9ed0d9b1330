# The saver engine: transition frames at 1920 x 1080 and 3840 x 2160, picture reading, idle processor
# time, and the memory of a show.
add_zanto_bench(engine_bench ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp LIBS zanto_engine Qt6::Test)

# Counts the frames the X server receives (bench/live_frames.sh); built only where libXdamage is.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(XDAMAGE QUIET IMPORTED_TARGET x11 xdamage)
endif()
if(XDAMAGE_FOUND)
  add_executable(frame_counter ${CMAKE_CURRENT_LIST_DIR}/FrameCounter.cpp)
  target_link_libraries(frame_counter PRIVATE PkgConfig::XDAMAGE)
  set_target_properties(frame_counter PROPERTIES AUTOMOC OFF)
  zanto_warnings(frame_counter)
endif()
