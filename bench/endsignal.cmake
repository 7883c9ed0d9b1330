# How early in the engine's start a daemon's SIGTERM still kills it by the signal.
add_zanto_bench(end_signal_bench ${CMAKE_CURRENT_LIST_DIR}/EndSignalBench.cpp)
target_compile_definitions(end_signal_bench PRIVATE ZANTO_SCR_BINARY="$<TARGET_FILE:zanto_scr>")
add_dependencies(end_signal_bench zanto_scr)
