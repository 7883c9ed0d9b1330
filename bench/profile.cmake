# ProfileFile: writes, flush and reads at 1,000 to 100,000 keys against a plain buffered write.
add_zanto_bench(profile_bench ${CMAKE_CURRENT_LIST_DIR}/ProfileFileBench.cpp LIBS zanto_platform Qt6::Core)
